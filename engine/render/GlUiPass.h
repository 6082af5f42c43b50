#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/render/GlObjects.h"
#include "engine/render/GlQuadIndices.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/UiBatcher.h"

namespace engine::gl {

// Draws the UI's quads over the 3-D picture: alpha-blended, in order, one draw per batch, each
// batch clipped to its scissor rectangle.
class UiPass {
 public:
  bool Init(std::string& error);
  // screenSize: the UI's pixel space; framebufferSize: the pixels actually drawn into.
  void Draw(const UiDrawList& list, glm::vec2 screenSize, glm::ivec2 framebufferSize, TextureCache& textures);
  std::size_t lastBatchCount() const { return batcher_.batches().size(); }

 private:
  Program program_;
  GLint screenSizeLocation_ = -1;
  VertexArray vao_;
  Buffer vertices_;
  QuadIndices indices_;
  UiBatcher batcher_;
};

}  // namespace engine::gl
