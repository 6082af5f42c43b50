#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

// One textured, coloured quad of the user interface, in screen pixels with the origin at the
// bottom left. Corners run bottom-left, top-left, top-right, bottom-right; uv matches them.
struct UiQuad {
  glm::vec2 corners[4];
  glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  glm::vec4 color{1.0f};  // multiplied with the texture; alpha includes canvas-group alpha
  TexturePtr texture;     // null: plain colour
  // Scissor rectangle (x, y, width, height) in screen pixels; width < 0 means no clipping.
  glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
};

// Everything the UI wants drawn this frame, back to front (canvases by sort order, then their
// elements in hierarchy order). The UI fills it after LateUpdate; the renderer draws it after
// the 3-D cameras.
struct UiDrawList {
  std::vector<UiQuad> quads;
  void Clear() { quads.clear(); }
};

}  // namespace engine
