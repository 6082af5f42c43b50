#pragma once

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Any texture as it is (a screenshot preview, a video frame), showing the part uvRect selects:
// x, y, width, height in texture coordinates from the bottom-left.
class RawImage final : public Graphic {
 public:
  TexturePtr texture;
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void Populate(const UiDrawContext& ctx, UiDrawList& out) override;
};

}  // namespace engine
