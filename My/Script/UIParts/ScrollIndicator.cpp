/*
 * Sizes and places a scroll bar's thumb from the list's height and scroll offset. It runs in
 * LateUpdate, so it reads the offset after that frame's Update calls.
 */
#include "My/Script/UIParts/ScrollIndicator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

void ScrollIndicator::LateUpdate() {
  if (!content || !view || !thumb) return;
  const float list = content->rect().size.y, window = view->rect().size.y;
  // Needing more than one unit of overflow also keeps range above zero for the division below.
  const bool scrolls = window > 0.0f && list > window + 1.0f;
  if (thumb->gameObject().activeSelf() != scrolls) thumb->gameObject().SetActive(scrolls);
  if (!scrolls) return;
  engine::Transform* parent = thumb->transform().parent();
  const auto* trackRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  const float track = trackRect ? trackRect->rect().size.y : window;
  // The inner min keeps the lower bound from exceeding the upper on a track shorter than minThumb,
  // which std::clamp does not allow.
  const float length = std::clamp(track * window / list, std::min(minThumb, track), track);
  // An elastic pull past either end squeezes the bar rather than moving it off the track.
  const float offset = content->anchoredPosition.y;
  const float range = list - window;
  // Track and window 600, list 2400: length is 150, and offset 900 of range 1800 gives top 225.
  float top = (std::clamp(offset, 0.0f, range) / range) * (track - length);
  float shown = length;
  if (offset < 0.0f) shown = std::max(minThumb * 0.5f, length + offset);
  if (offset > range) {
    shown = std::max(minThumb * 0.5f, length - (offset - range));
    top = track - shown;
  }
  thumb->sizeDelta.y = shown;
  thumb->anchoredPosition.y = -top;
}
