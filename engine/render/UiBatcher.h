#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/UiDrawList.h"

namespace engine {

struct UiVertex {
  glm::vec2 position;  // screen pixels, origin bottom left
  glm::vec2 uv;
  glm::vec4 color;
};

// A run of consecutive quads that share a texture and a clip rectangle: one draw call.
struct UiBatch {
  TexturePtr texture;  // null: plain colour
  glm::vec4 clip;      // width < 0: no clipping
  std::uint32_t firstQuad = 0;
  std::uint32_t quadCount = 0;
};

// Turns the UI's quads into vertices and batches, keeping their order (the UI is drawn back to
// front, so only neighbours may share a draw). Invisible quads are dropped here.
class UiBatcher {
 public:
  void Build(const UiDrawList& list);
  const std::vector<UiVertex>& vertices() const { return vertices_; }  // four per quad
  const std::vector<UiBatch>& batches() const { return batches_; }
  std::uint32_t quadCount() const { return static_cast<std::uint32_t>(vertices_.size() / 4); }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
};

}  // namespace engine
