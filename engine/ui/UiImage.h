#pragma once

#include <glm/glm.hpp>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A picture or a plain colour filling its rectangle (engine::Image is the CPU pixel buffer, so
// the UI element carries the Ui prefix). Sliced keeps the border pixels of the texture at their
// size and stretches only the middle: buttons and panels of any size from one small picture.
class UiImage final : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  TexturePtr texture;  // null: plain colour
  Type type = Type::Simple;
  // Left, bottom, right, top border in texture pixels (Sliced).
  glm::vec4 border{0.0f};
  // Canvas units per texture pixel of the border.
  float pixelsPerUnitMultiplier = 1.0f;

  // Size the rectangle to the texture's pixels.
  void SetNativeSize();

  void Populate(const UiDrawContext& ctx, UiDrawList& out) override;
};

}  // namespace engine
