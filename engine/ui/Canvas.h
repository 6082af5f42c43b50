#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiKind.h"
#include "engine/ui/UiMath.h"

namespace engine {

// A screen-space overlay: the root of a UI tree, drawn over the 3-D view. Canvases draw in
// sortingOrder (higher on top); a canvas inside another canvas is part of that one.
class Canvas final : public Component {
 public:
  Canvas() { SetKindTag(static_cast<std::uint8_t>(UiKind::Canvas)); }
  int sortingOrder = 0;
  // Canvas units → pixels when no CanvasScaler sits on the object.
  float scaleFactor = 1.0f;

  // The factor in use now: the scaler's for this screen, else scaleFactor.
  float EffectiveScaleFactor() const;
  // Enabled, with no canvas above it.
  bool IsRootCanvas() const;
  // The canvas covers the screen: its rectangle in canvas units (pivot at the centre) and the
  // map to screen pixels.
  UiRect RootRect() const;
  glm::mat3 RootMatrix() const;
};

}  // namespace engine
