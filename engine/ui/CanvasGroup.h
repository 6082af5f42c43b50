#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiKind.h"

namespace engine {

// Fades and gates a whole subtree: alpha multiplies every graphic below (nested groups
// multiply too), interactable=false makes the controls below ignore presses (they still catch
// the pointer), blocksRaycasts=false lets the pointer pass through to whatever lies beneath.
class CanvasGroup final : public Component {
 public:
  CanvasGroup() { SetKindTag(static_cast<std::uint8_t>(UiKind::CanvasGroup)); }
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace engine
