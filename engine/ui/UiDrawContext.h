#pragma once

#include <glm/glm.hpp>

#include "engine/render/UiDrawList.h"
#include "engine/ui/UiMath.h"

namespace engine {

// Where and how one graphic draws this frame, worked out by the layout pass.
struct UiDrawContext {
  glm::mat3 world{1.0f};    // element space → screen pixels
  UiRect rect;              // the element's rectangle in its own space
  float alpha = 1.0f;       // product of the canvas groups above
  UiClip clip;              // scroll viewports above
  float canvasScale = 1.0f; // canvas units → pixels (text rasterises at this size)
};

// Appends one quad spanning lo..hi of the element's space, unless it lies wholly outside the
// clip. uv runs from the bottom-left of the picture.
void EmitQuad(UiDrawList& out, const UiDrawContext& ctx, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo,
              glm::vec2 uvHi, const glm::vec4& color, const TexturePtr& texture);

}  // namespace engine
