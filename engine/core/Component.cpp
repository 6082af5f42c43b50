/*
 * Passes a component's requests on to its game object and to the current engine, which is told of
 * changes to the enabled flag and whose scheduler runs the coroutines.
 */
#include "engine/core/Component.h"

#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"

namespace engine {

Transform& Component::transform() const {
  return gameObject_->transform();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  HierarchyChanged();
  // The flag is stored first, so the engine sees the new value; without an engine nothing is
  // notified.
  if (auto* engine = Engine::TryCurrent()) engine->OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && awoken_ && gameObject_->activeInHierarchy();
}

void Component::StartCoroutine(Task task) {
  if (!gameObject_->activeInHierarchy()) {
    Log::Warning("coroutine not started: '" + gameObject_->name() + "' is inactive");
    return;
  }
  Engine::Current().coroutines().Start(this, Life(), std::move(task));
}

void Component::StopAllCoroutines() {
  Engine::Current().coroutines().StopAllFor(this);
}

}  // namespace engine
