#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

// Fades a canvas group's opacity; the tween ends with the group's object. Linear, because fades
// of layers should neither rush nor linger.
inline engine::Tween& FadeCanvasGroup(engine::CanvasGroup& group, float to, double seconds, bool realTime) {
  engine::Ref<engine::CanvasGroup> ref(group);
  return engine::Engine::Current()
      .tweens()
      .To([ref] { return ref ? ref->alpha : 0.0f; }, [ref](float a) { if (ref) ref->alpha = a; }, to, seconds)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(realTime)
      .SetLink(group);
}
