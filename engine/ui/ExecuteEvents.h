#pragma once

#include <exception>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine {

// Delivery of UI events to handler interfaces, the way every control expects: only active,
// enabled components take events, and a handler that throws is logged instead of ending the
// frame (no exception crosses a component boundary).
namespace ui_events {

template <class H>
bool HasHandler(const GameObject& object) {
  for (const auto& c : object.components())
    if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return true;
  return false;
}

// The object itself or its nearest ancestor that handles H.
template <class H>
GameObject* FindHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->parentObject())
    if (HasHandler<H>(*o)) return o;
  return nullptr;
}

template <class H, class F>
bool Execute(GameObject* object, F&& call) {
  if (!object) return false;
  // Collected first: a handler may add components or switch objects off.
  std::vector<Ref<Component>> targets;
  for (const auto& c : object->components())
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  bool any = false;
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    any = true;
    try {
      call(*dynamic_cast<H*>(c));
    } catch (const std::exception& e) {
      Log::Error("UI handler on '" + c->gameObject().name() + "' failed: " + e.what());
    }
  }
  return any;
}

}  // namespace ui_events
}  // namespace engine
