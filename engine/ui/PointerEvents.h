#pragma once

#include <glm/glm.hpp>

namespace engine {

class GameObject;

// What a UI handler learns about the primary pointer, in screen pixels (bottom-left origin).
struct PointerEventData {
  int pointerId = -1;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};  // since the last event of this press
  glm::vec2 pressPosition{0.0f};
  GameObject* pointerPress = nullptr;  // object that took the press
  GameObject* pointerDrag = nullptr;   // object that takes the drag
  GameObject* hit = nullptr;           // graphic under the pointer now
  bool dragging = false;
  // A drag handler may clear this in OnInitializePotentialDrag to start dragging at once
  // (sliders), instead of after the pointer moved past the drag threshold.
  bool useDragThreshold = true;
  // Wheel notches of this frame (scroll events).
  glm::vec2 scrollDelta{0.0f};
};

// Handler interfaces. A component implements the ones it needs; the event system sends an event
// to the nearest object (the hit graphic's or an ancestor) with an active, enabled component
// implementing it, and to every such component on that object.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& /*e*/) {}
  virtual void OnBeginDrag(PointerEventData& /*e*/) {}
  virtual void OnDrag(PointerEventData& e) = 0;
  virtual void OnEndDrag(PointerEventData& /*e*/) {}
};
// The mouse wheel over the object (the hit graphic's or an ancestor).
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

}  // namespace engine
