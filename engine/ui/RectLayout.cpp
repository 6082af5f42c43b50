/*
 * Builds common anchor and size combinations and copies them onto an object's RectTransform, where
 * size becomes sizeDelta, the extent beyond the anchors' span.
 */
#include "engine/ui/RectLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectLayout RectLayout::Fill(float margin) {
  RectLayout l;
  l.anchorMin = glm::vec2(0.0f);
  l.anchorMax = glm::vec2(1.0f);
  // Negative because the anchors already span the parent: margin 10 in a 200-wide parent leaves
  // 180, centred by the default pivot.
  l.size = glm::vec2(-2.0f * margin);
  return l;
}

RectLayout RectLayout::At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  RectLayout l;
  l.anchorMin = l.anchorMax = anchor;
  l.position = position;
  l.size = size;
  return l;
}

RectLayout RectLayout::Row(float anchorY, float y, float height, float sideMargin) {
  RectLayout l;
  l.anchorMin = {0.0f, anchorY};
  l.anchorMax = {1.0f, anchorY};
  l.position = {0.0f, y};
  l.size = {-2.0f * sideMargin, height};
  return l;
}

// An existing RectTransform is reused and its five layout fields are overwritten.
RectTransform& RectLayout::ApplyTo(GameObject& object) const {
  auto* rect = object.GetComponent<RectTransform>();
  if (!rect) rect = &object.AddComponent<RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  rect->pivot = pivot;
  return *rect;
}

}  // namespace engine
