#pragma once

#include <array>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiKind.h"
#include "engine/ui/UiMath.h"

namespace engine {

// The rectangle of a UI element inside its parent's rectangle. It sits next to the object's
// Transform, whose local scale and z rotation it uses, so the usual scale tweens pop UI too.
// Units are canvas units; the canvas maps them to screen pixels (bottom-left origin).
class RectTransform final : public Component {
 public:
  RectTransform() { SetKindTag(static_cast<std::uint8_t>(UiKind::RectTransform)); }
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};  // pivot relative to the anchors' reference point
  glm::vec2 sizeDelta{100.0f};       // size beyond what the anchors span

  // Anchors spread over the whole parent, no offsets.
  void Stretch();
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // This rectangle in its own space (pivot at the origin), resolved against the parents now.
  UiRect rect() const;
  glm::vec2 size() const { return rect().size; }
  // Own space → screen pixels.
  glm::mat3 worldMatrix() const;
  // Bottom-left, top-left, top-right, bottom-right in screen pixels.
  std::array<glm::vec2, 4> GetWorldCorners() const;
  glm::vec2 ScreenToLocal(glm::vec2 screen) const;
  bool ContainsScreenPoint(glm::vec2 screen) const;

  // One layout step: this rectangle and its map into the parent's space, given the parent's
  // rectangle. The layout pass walks down the hierarchy with it.
  void Resolve(const UiRect& parentRect, UiRect& out, glm::mat3& toParent) const;
  // Rectangle and world map of this element, walking up to its canvas.
  void ResolveWorld(UiRect& out, glm::mat3& world) const;
};

}  // namespace engine
