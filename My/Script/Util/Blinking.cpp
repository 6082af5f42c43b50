/*
 * Runs an endless linear yoyo tween on a canvas group's alpha while the component is enabled.
 * Awake finds the group, OnEnable starts the tween and OnDisable kills it through the stored
 * handle, where 0 means none is running.
 */
#include "My/Script/Util/Blinking.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

void Blinking::Awake() {
  canv = GetComponent<engine::CanvasGroup>();
  if (!canv) {
    engine::Log::Warning("Blinking on '" + gameObject().name() + "' has no canvas group to fade");
    engine::Destroy(*this);
  }
}

void Blinking::OnEnable() {
  // Ends any earlier tween first, so two never drive the same alpha.
  StopBlink();
  engine::CanvasGroup* group = canv.Get();
  if (!group) return;
  group->alpha = fromAlpha;
  engine::Ref<engine::CanvasGroup> ref(group);
  animeID = engine::Engine::Current()
                .tweens()
                .To([ref] { return ref ? ref->alpha : 0.0f; },
                    [ref](float a) {
                      if (ref) ref->alpha = a;
                    },
                    toAlpha, during)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetLink(*this)
                .handle();
}

void Blinking::OnDisable() {
  StopBlink();
}

void Blinking::StopBlink() {
  if (animeID == 0) return;
  // TryCurrent allows for there being no engine; the handle is cleared either way.
  if (engine::Engine* e = engine::Engine::TryCurrent()) e->tweens().Kill(animeID);
  animeID = 0;
}
