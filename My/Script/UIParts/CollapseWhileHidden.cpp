/*
 * Compares the wanted state with collapsed_ after each update, so the height shifts by room once
 * per change, not every frame.
 */
#include "My/Script/UIParts/CollapseWhileHidden.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void CollapseWhileHidden::LateUpdate() {
  if (!element || !page || !panel) return;
  const bool collapse = page->activeInHierarchy() && !element->activeSelf();
  if (collapse == collapsed_) return;
  panel->sizeDelta.y += collapse ? -room : room;
  collapsed_ = collapse;
}
