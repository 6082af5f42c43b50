/*
 * Derives a canvas's scale, rectangle and pixel transform from the current screen size; RootRect
 * divides by the same factor that RootMatrix multiplies by, so the rectangle lands exactly on the
 * screen.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {

float Canvas::EffectiveScaleFactor() const {
  if (const CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    return scaler->ScaleFactorFor(Screen::width(), Screen::height());
  return scaleFactor > 0.0f ? scaleFactor : 1.0f;
}

bool Canvas::IsRootCanvas() const {
  if (!enabled()) return false;
  for (GameObject* o = gameObject().parentObject(); o; o = o->parentObject())
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

UiRect Canvas::RootRect() const {
  const glm::vec2 size = glm::vec2(Screen::width(), Screen::height()) / EffectiveScaleFactor();
  return {-size * 0.5f, size};
}

glm::mat3 Canvas::RootMatrix() const {
  const float s = EffectiveScaleFactor();
  // Scales first, then shifts: on a 1080×1920 screen at factor 2, unit (270, 480) becomes (540,
  // 960), then the corner (1080, 1920).
  return Translate2(glm::vec2(Screen::width(), Screen::height()) * 0.5f) * Scale2({s, s});
}

}  // namespace engine
