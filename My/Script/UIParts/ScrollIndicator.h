#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

// A thin bar at the side of a scrolling list that shows how much of the list is in view and
// where: its length is the view's share of the list, its place the scroll position. It hides
// while the whole list fits.
class ScrollIndicator final : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> content;  // what scrolls
  engine::Ref<engine::RectTransform> view;     // the window it scrolls in
  engine::Ref<engine::RectTransform> thumb;    // the bar, anchored to the top of its track
  float minThumb = 48.0f;                      // canvas units

  void LateUpdate() override;
};
