/*
 * Scrolls a content rectangle behind a view by changing its anchoredPosition. Drag and wheel
 * handlers move it directly, while LateUpdate adds coasting and spring-back, estimates the drag
 * speed and reports changes. They share velocity_ and dragging_: a drag builds up the velocity
 * that LateUpdate spends after release. Limits come from CalculateOffset, which compares content
 * and view bounds in the view's own space.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectMask.h"

namespace engine {
namespace {

// How far an over-scroll shows: it grows ever slower and never passes the view's size.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  // In a view of 100, an over-scroll of 30 shows as about 14 and one of 100 as about 35. The sign
  // follows the input.
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretching < 0.0f ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the usual smooth-damp), for the elastic spring-back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True once the step reaches or passes the target from either side; landing exactly on it with
  // no velocity prevents oscillation.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
  }
  return output;
}

}  // namespace

// Falls back to this object's own rectangle when no viewport is set. The result can be null, so
// callers check it.
const RectTransform* ScrollRect::View() const {
  if (const RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::Start() {
  // The viewport always clips; a layout that forgot the mask would show rows outside the view.
  if (const RectTransform* v = View(); v && !v->GetComponent<RectMask>())
    v->gameObject().AddComponent<RectMask>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  const RectTransform* v = View();
  if (!v) return {};
  const UiRect r = v->rect();
  return {r.min, r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  const RectTransform* v = View();
  const RectTransform* c = content.Get();
  if (!v || !c) return {};
  UiRect cr;
  glm::mat3 cw;
  c->ResolveWorld(cr, cw);
  // Content space to screen to view space, so the content's scale and rotation are included in the
  // box.
  const glm::mat3 toView = glm::inverse(v->worldMatrix()) * cw;
  const glm::vec4 box = BoundsOf(Corners(toView, cr.min, cr.max()));
  Bounds b{{box.x, box.y}, {box.z, box.w}};
  // Content smaller than the view counts as view-sized around its pivot, so a short list rests
  // at its pivot's side (the top for a top-pivot list) instead of anywhere.
  const Bounds view = ViewBounds();
  const glm::vec2 excess = view.size() - b.size();
  for (int axis = 0; axis < 2; ++axis) {
    if (excess[axis] > 0.0f) {
      // For a view of 0 to 100 and top-pivot content at 40 to 100, the shift is 20 and the box
      // becomes 0 to 100: the top edge stays and the slack goes below.
      const float shift = excess[axis] * (c->pivot[axis] - 0.5f);
      const float centre = (b.min[axis] + b.max[axis]) * 0.5f - shift;
      b.min[axis] = centre - view.size()[axis] * 0.5f;
      b.max[axis] = centre + view.size()[axis] * 0.5f;
    }
  }
  return b;
}

// Returns the correction that closes a gap at the view's edge once the content has moved by delta;
// zero means no correction. For a view of 0 to 100 and content of -50 to 150, a delta of 60 leaves
// a gap of 10 and returns -10.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movementType == MovementType::Unrestricted) return offset;
  const Bounds view = ViewBounds();
  Bounds c = ContentBounds();
  c.min += delta;
  c.max += delta;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    if (c.min[axis] > view.min[axis])
      offset[axis] = view.min[axis] - c.min[axis];
    else if (c.max[axis] < view.max[axis])
      offset[axis] = view.max[axis] - c.max[axis];
  }
  return offset;
}

// Measured in the nearest ancestor rectangle, because the content's own space moves along with the
// scrolling and would feed the movement back into the drag.
glm::vec2 ScrollRect::CursorInContentParent(glm::vec2 screen) const {
  const RectTransform* c = content.Get();
  for (GameObject* p = c ? c->gameObject().parentObject() : nullptr; p; p = p->parentObject())
    if (const auto* rt = p->GetComponent<RectTransform>()) return rt->ScreenToLocal(screen);
  return screen;
}

// A locked axis keeps its present value, so callers may compute both.
void ScrollRect::SetContentPosition(glm::vec2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!horizontal) position.x = c->anchoredPosition.x;
  if (!vertical) position.y = c->anchoredPosition.y;
  c->anchoredPosition = position;
}

// Stops any coasting before the drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content) return;
  // From where the finger went down, so the list stays under it through the drag threshold.
  pointerStart_ = CursorInContentParent(e.pressPosition);
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* c = content.Get();
  if (!dragging_ || !c) return;
  // Computed from the drag's start rather than the last event, so rounding and clamping never
  // accumulate.
  glm::vec2 position = contentStart_ + (CursorInContentParent(e.position) - pointerStart_);
  const glm::vec2 offset = CalculateOffset(position - c->anchoredPosition);
  // Puts the content back at its limit; the elastic case then lets a damped part of the excess
  // through. The offset points inward, hence the subtraction.
  position += offset;
  if (movementType == MovementType::Elastic) {
    const Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis)
      if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], view.size()[axis]);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  RectTransform* c = content.Get();
  if (!c || dragging_) return;
  velocity_ = glm::vec2(0.0f);
  // Rolling away from the player brings the earlier rows back: the content moves down.
  glm::vec2 delta{-e.scrollDelta.x, -e.scrollDelta.y};
  // A list that only scrolls sideways takes the vertical wheel as horizontal movement.
  if (!vertical) delta = {delta.y + delta.x, 0.0f};
  glm::vec2 position = c->anchoredPosition + delta * scrollSensitivity;
  // A wheel never over-scrolls: it stops at the ends, whatever the movement type.
  if (movementType != MovementType::Unrestricted) position += CalculateOffset(position - c->anchoredPosition);
  SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  // Real time: a list in a dialog over the paused game still scrolls.
  const float dt = static_cast<float>(Time::unscaledDeltaTime());
  const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
  // Skipped while dragging, so the spring does not pull against the finger.
  if (!dragging_ && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f)) && dt > 0.0f) {
    glm::vec2 position = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
        float speed = velocity_[axis];
        // The target is the nearest position without a gap. The spring starts from the current
        // velocity, so a flick past the end slows and returns smoothly.
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
        if (std::abs(speed) < 1.0f) speed = 0.0f;
        velocity_[axis] = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second, which makes coasting independent
        // of frame rate: at 0.25, half a second halves the speed.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
    SetContentPosition(position);
  }
  if (dragging_ && inertia && dt > 0.0f && hasPrev_) {
    const glm::vec2 fresh = (c->anchoredPosition - prevPosition_) / dt;
    // Smooths the estimate over several frames so one jerky frame does not decide the flick: a
    // 0.02 s frame moves it a fifth of the way. The cap prevents overshoot on frames longer than
    // 0.1 s.
    velocity_ = velocity_ + (fresh - velocity_) * std::min(1.0f, dt * 10.0f);
  }
  if (!horizontal) velocity_.x = 0.0f;
  if (!vertical) velocity_.y = 0.0f;
  // Catches movement from any source, including code that sets the position. The first pass only
  // records it. Recording comes after the event, so a move made by a listener raises no second
  // one.
  if (!hasPrev_ || c->anchoredPosition != prevPosition_) {
    if (hasPrev_) onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
    prevPosition_ = c->anchoredPosition;
    hasPrev_ = true;
  }
}

// 0 means the lower or left edges of content and view meet, 1 the opposite ones. A view of 0 to
// 100 over content of -50 to 150 gives 0.5; over-scrolling goes outside 0 to 1.
float ScrollRect::NormalizedPosition(int axis) const {
  const Bounds view = ViewBounds();
  const Bounds c = ContentBounds();
  const float hidden = c.size()[axis] - view.size()[axis];
  if (hidden <= 0.0f) return view.min[axis] > c.min[axis] + 0.001f ? 1.0f : 0.0f;
  return (view.min[axis] - c.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  const Bounds view = ViewBounds();
  const Bounds b = ContentBounds();
  const float hidden = b.size()[axis] - view.size()[axis];
  // Inverts NormalizedPosition: with 100 hidden, 0.25 puts the content's lower edge 25 below the
  // view's. The value is not clamped here, and listeners hear of the change in LateUpdate.
  const float targetMin = view.min[axis] - value * hidden;
  glm::vec2 position = c->anchoredPosition;
  position[axis] += targetMin - b.min[axis];
  c->anchoredPosition = position;
  velocity_[axis] = 0.0f;
}

}  // namespace engine
