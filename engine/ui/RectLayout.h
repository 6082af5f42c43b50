#pragma once

#include <glm/glm.hpp>

namespace engine {

class GameObject;
class RectTransform;

// Where a rectangle sits in its parent, as on a layout sheet: anchors, pivot, position and size.
struct RectLayout {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
  glm::vec2 pivot{0.5f};

  // Fills the parent, inset by `margin` on every side.
  static RectLayout Fill(float margin = 0.0f);
  // A fixed-size box whose centre is `position` from the anchor point (0..1 in the parent).
  static RectLayout At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
  // Spans the parent's width at a height, `position.y` from the anchor's vertical point.
  static RectLayout Row(float anchorY, float y, float height, float sideMargin = 0.0f);

  // Gives the object a RectTransform (when it has none) laid out like this.
  RectTransform& ApplyTo(GameObject& object) const;
};

}  // namespace engine
