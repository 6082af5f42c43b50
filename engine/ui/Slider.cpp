/*
 * Maps a value in a range to horizontal anchors, and pointer positions back to a value. Presses
 * and drags go through DragTo, which turns a screen point into a fraction of the track; that
 * fraction ends up in Set, where the value is limited, stored, shown and reported.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

float Slider::Clamp(float v) const {
  // Ordering the limits allows a reversed range, since std::clamp requires lo <= hi.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) {
  const float next = Clamp(v);
  // Compared after clamping and rounding, so with whole numbers a move from 3.1 to 3.3 notifies
  // nobody. Listeners run last and see the new value and visuals.
  const bool changed = next != value_;
  value_ = next;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin = {0.0f, fill->anchorMin.y};
    fill->anchorMax = {n, fill->anchorMax.y};
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin.x = n;
    handle->anchorMax.x = n;
  }
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // The fields may have changed without passing through Set; this limits the value without
  // notifying.
  value_ = Clamp(value_);
  UpdateVisuals();
}

const RectTransform* Slider::TrackRect() const {
  // The area the handle (or the fill) moves in: its parent's rectangle.
  for (const RectTransform* moving : {handleRect.Get(), fillRect.Get()})
    if (moving)
      for (GameObject* p = moving->gameObject().parentObject(); p; p = p->parentObject())
        if (const auto* rt = p->GetComponent<RectTransform>()) return rt;
  return GetComponent<RectTransform>();
}

void Slider::DragTo(glm::vec2 screen) {
  const RectTransform* track = TrackRect();
  if (!track) return;
  const UiRect r = track->rect();
  if (r.size.x <= 0.0f) return;
  const glm::vec2 local = track->ScreenToLocal(screen);
  // With a track from -100, 200 wide, a pointer at 60 and an offset of 10 give (60 - 10 + 100) /
  // 200 = 0.75.
  const float n = std::clamp((local.x - handleOffset_ - r.min.x) / r.size.x, 0.0f, 1.0f);
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  handleOffset_ = 0.0f;
  // Pressing the handle only records the grab offset and leaves the value alone; pressing
  // elsewhere jumps there with a zero offset, which later drags keep.
  if (RectTransform* handle = handleRect.Get(); handle && handle->ContainsScreenPoint(e.position)) {
    if (const RectTransform* track = TrackRect()) {
      const UiRect r = track->rect();
      const float handleX = r.min.x + r.size.x * normalizedValue();
      handleOffset_ = track->ScreenToLocal(e.position).x - handleX;
    }
    return;
  }
  DragTo(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (!IsInteractable()) return;
  DragTo(e.position);
}

}  // namespace engine
