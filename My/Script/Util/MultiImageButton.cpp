#include "My/Script/Util/MultiImageButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

void MultiImageButton::ApplyTint(const glm::vec4& tint) {
  // Looked up at each step rather than kept: layouts add and swap icons under a button at run
  // time, and a fade lasts only a few frames.
  for (engine::Graphic* g : gameObject().GetComponentsInChildren<engine::Graphic>(true)) g->stateTint = tint;
}
