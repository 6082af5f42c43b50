/*
 * Runs the frame loop: each RunFrame advances time, then calls component steps, coroutines,
 * tweens, jobs and the registered systems in a fixed order. Wake enters a component in live_ and
 * pendingStarts_, RunStarts makes it eligible for updates, and Forget takes it out. Both lists
 * hold raw pointers, so a component that leaves is replaced by null, and FlushDestroys removes the
 * nulls between passes. Queued destroys are carried out after rendering, on both sides of the
 * scene step.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
Engine* currentEngine = nullptr;

template <class F>
void Guarded(Component& c, const char* step, F&& f) {
  // No exception crosses a component boundary: a failing step is logged and the frame goes on.
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(step) + " of a component on '" + c.gameObject().name() + "' failed: " + e.what());
  }
}
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  assert(!currentEngine && "one engine at a time");
  currentEngine = this;
  manualClock_ = dynamic_cast<ManualClock*>(clock_.get());
  // Seeded here so that the first frame's delta counts from construction, not from the clock's
  // zero.
  lastClockNanos_ = clock_->NowNanos();
  scenes_ = std::make_unique<SceneManager>();
}

Engine::~Engine() {
  // Scenes go first so that their components' OnDestroy still finds the engine.
  for (Scene* s : scenes_->RunningScenes())
    for (GameObject* root : s->GetRootGameObjects()) DestroyImmediate(*root);
  jobs_.CancelAll();
  tweens_.KillAll();
  // currentEngine is cleared only after the scenes and services are gone, so their destructors can
  // still reach the engine.
  scenes_.reset();
  while (!services_.empty()) services_.pop_back();
  currentEngine = nullptr;
}

Engine& Engine::Current() {
  assert(currentEngine && "no engine is running");
  return *currentEngine;
}

Engine* Engine::TryCurrent() {
  return currentEngine;
}

// Kept as a bare pointer and called in the order added; a system must be removed before it is
// destroyed.
void Engine::AddSystem(EngineSystem& system) {
  systems_.push_back(&system);
}

bool Engine::ReadyToShow(const Scene& held) const {
  for (const EngineSystem* s : systems_)
    if (!s->ReadyToShow(held)) return false;
  return true;
}

void Engine::RemoveSystem(EngineSystem& system) {
  std::erase(systems_, &system);
}

int Engine::frameRate() const {
  const int fps = fixedFrameRate_ > 0 ? fixedFrameRate_ : time_.targetFrameRate;
  return fps > 0 ? fps : 60;
}

std::int64_t Engine::FrameStartNanos(std::uint64_t frame) const {
  const int fps = frameRate();
  // The anchor belongs to another frame rate until AdvanceManualClock moves it, so there is no
  // answer yet.
  if (fps != rateAnchorFps_) return -1;
  const auto n = static_cast<long double>(frame - rateAnchorFrame_) * TimeState::NanosPerSecond / fps;
  return rateAnchorNanos_ + static_cast<std::int64_t>(std::llround(n));
}

double Engine::AdvanceManualClock() {
  assert(manualClock_ && "stepping frames needs the manual clock");
  // Frame n starts at anchor + (n - anchorFrame) / fps, computed from integers so that 60 frames
  // at 30 fps are exactly two seconds. The anchor moves whenever the frame rate changes.
  if (frameRate() != rateAnchorFps_) {
    // Moving the anchor keeps time continuous. If the rate goes from 30 to 60 at frame 60, two
    // seconds in, frame 61 starts 16,666,667 ns after that point.
    rateAnchorFps_ = frameRate();
    rateAnchorFrame_ = time_.frameCount;
    rateAnchorNanos_ = manualClock_->NowNanos();
  }
  // Sets the clock to the start of the coming frame; the AdvanceTime in the next RunFrame reads it
  // and then raises frameCount to match.
  manualClock_->SetNanos(FrameStartNanos(time_.frameCount + 1));
  return Time::Seconds(manualClock_->NowNanos());
}

void Engine::AdvanceTime() {
  const std::int64_t now = clock_->NowNanos();
  const std::int64_t realDelta = std::max<std::int64_t>(0, now - lastClockNanos_);
  lastClockNanos_ = now;
  time_.deltaRealNanos = realDelta;
  time_.realNanos += realDelta;
  // Only game time is capped and scaled. With a cap of 100 ms and a scale of 0.5, a 250 ms gap
  // adds 250 ms of real time and 50 ms of game time.
  const std::int64_t capped = std::min(realDelta, time_.maxDeltaNanos);
  time_.deltaGameNanos =
      static_cast<std::int64_t>(std::llround(static_cast<double>(capped) * time_.timeScale));
  time_.gameNanos += time_.deltaGameNanos;
  ++time_.frameCount;
}

template <class F>
void Engine::ForEachLive(F&& f) {
  // Components woken during the pass wait for the next frame (they have not started yet).
  const std::size_t count = live_.size();
  // An index survives live_ reallocating when f wakes a component. Forget nulls entries in place,
  // so later positions do not shift, but c may be null.
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = live_[i];
    if (c && c->started_ && c->IsActiveAndEnabled()) f(*c);
  }
}

void Engine::RunStarts() {
  // Taken out whole, so components woken by a Start queue up for the next RunStarts instead of
  // growing the list being walked.
  auto pending = std::move(pendingStarts_);
  pendingStarts_.clear();
  for (Component* c : pending) {
    if (!c) continue;
    if (c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      // startQueued_ stays true, which keeps Wake from queueing it a second time.
      pendingStarts_.push_back(c);  // starts when it is next enabled and active
      continue;
    }
    c->started_ = true;
    c->startQueued_ = false;
    Guarded(*c, "Start", [&] { c->Start(); });
  }
}

void Engine::RunFrame() {
  using Wall = std::chrono::steady_clock;
  // Cost is measured on the steady clock rather than clock_, so it is real even when a manual
  // clock drives the frame.
  const auto frameStart = Wall::now();
  AdvanceTime();
  input_.BeginFrame();
  preparation_.NewFrame();
  for (auto* s : systems_) s->BeginFrame();

  RunStarts();
  // Physics steps on game time: none while the time scale is 0.
  std::int64_t accumulator = time_.gameNanos - time_.fixedNanos;
  // The remainder carries over because fixedNanos moves by whole steps only: with a 20 ms step, 50
  // ms of waiting game time runs two steps and leaves 10 ms.
  while (accumulator >= time_.fixedStepNanos) {
    time_.fixedNanos += time_.fixedStepNanos;
    accumulator -= time_.fixedStepNanos;
    time_.inFixedStep = true;
    ForEachLive([](Component& c) { Guarded(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
    const double step = Time::Seconds(time_.fixedStepNanos);
    for (auto* s : systems_) s->FixedStep(step);
    time_.inFixedStep = false;
  }

  // Starts what the physics steps woke, so that it gets its Update in this same frame.
  RunStarts();
  for (auto* s : systems_) s->PreUpdate();
  ForEachLive([](Component& c) { Guarded(c, "Update", [&] { c.Update(); }); });
  coroutines_.ResumeFrame(time_.frameCount);
  tweens_.Update(Time::Seconds(time_.deltaGameNanos), Time::Seconds(time_.deltaRealNanos));
  ForEachLive([](Component& c) { Guarded(c, "LateUpdate", [&] { c.LateUpdate(); }); });
  for (auto* s : systems_) s->PostLateUpdate();
  // Completion callbacks run here, before Render, so what they change can show in this frame.
  jobs_.StepAll();
  const auto renderStart = Wall::now();
  for (auto* s : systems_) s->Render();
  const auto renderEnd = Wall::now();
  coroutines_.ResumeEndOfFrame(time_.frameCount);

  FlushDestroys();
  scenes_->Step();
  FlushDestroys();
  for (auto* s : systems_) s->EndFrame();
  lastCost_.renderNanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(renderEnd - renderStart).count();
  lastCost_.totalNanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Wall::now() - frameStart).count();
}

void Engine::RestoreTime(std::int64_t gameNanos, std::int64_t realNanos, std::int64_t fixedNanos,
                         double timeScale) {
  // gameNanos and fixedNanos must be restored as a pair, since their difference is the physics
  // time still owed: 5 s against 0 would run 250 steps of 20 ms in the next frame.
  time_.gameNanos = gameNanos;
  time_.realNanos = realNanos;
  time_.fixedNanos = fixedNanos;
  time_.timeScale = timeScale;
}

void Engine::NotifyApplicationPause(bool paused) {
  // Unlike ForEachLive this does not ask for started_, so a component still waiting for its Start
  // is told too.
  const std::size_t count = live_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = live_[i]; c && c->IsActiveAndEnabled())
      Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  for (auto* s : systems_) s->ApplicationPause(paused);
}

void Engine::Wake(GameObject& object) {
  if (!object.activeInHierarchy()) return;
  // Index loops: Awake may add components or children.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c == object.transform_ || c->destroyQueued_) continue;
    if (!c->awoken_) {
      // Set before the call, so a nested Wake of the same object does not run Awake twice.
      c->awoken_ = true;
      live_.push_back(c);
      Guarded(*c, "Awake", [&] { c->Awake(); });
      if (!object.activeInHierarchy()) return;  // Awake switched its own object off
    }
    if (c->enabled_ && !c->onEnableCalled_) {
      // Set first as well: if OnEnable disables its own component, OnComponentEnabledChanged finds
      // the flag and calls the matching OnDisable.
      c->onEnableCalled_ = true;
      Guarded(*c, "OnEnable", [&] { c->OnEnable(); });
      if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStarts_.push_back(c);
      }
      if (!object.activeInHierarchy()) return;
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    GameObject* child = object.children_[i].get();
    if (child->activeSelf_ && !child->destroyQueued_) Wake(*child);
  }
}

void Engine::Sleep(GameObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // Only deactivation and destruction stop coroutines; disabling a single component through
    // OnComponentEnabledChanged leaves them running.
    if (c->awoken_) coroutines_.StopAllFor(c);  // sequences end when their object goes inactive
    if (c->onEnableCalled_) {
      c->onEnableCalled_ = false;
      Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) Sleep(*object.children_[i]);
}

void Engine::OnComponentEnabledChanged(Component& c) {
  // Before Awake or on an inactive object nothing is called; Wake reads enabled_ when the time
  // comes.
  if (!c.awoken_ || !c.gameObject().activeInHierarchy()) return;
  if (c.enabled_ && !c.onEnableCalled_) {
    c.onEnableCalled_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStarts_.push_back(&c);
    }
  } else if (!c.enabled_ && c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void Engine::QueueDestroy(GameObject& object) {
  if (object.destroyQueued_) return;
  object.destroyQueued_ = true;
  // Held as a reference that reads null once the object is freed, for instance with its parent
  // earlier in the same flush.
  destroyObjects_.emplace_back(object);
}

void Engine::QueueDestroy(Component& component) {
  // The transform cannot be destroyed on its own; it goes with its object.
  if (component.destroyQueued_ || &component == &component.transform()) return;
  component.destroyQueued_ = true;
  destroyComponents_.emplace_back(component);
}

void Engine::Forget(Component& c) {
  coroutines_.StopAllFor(&c);
  // Nulled rather than erased, because a pass over live_ may be under way.
  std::replace(live_.begin(), live_.end(), &c, static_cast<Component*>(nullptr));
  std::replace(pendingStarts_.begin(), pendingStarts_.end(), &c, static_cast<Component*>(nullptr));
}

// Runs the last callbacks and drops the engine's pointers but does not free the component;
// FlushDestroys erases it from its owner afterwards.
void Engine::DestroyComponentNow(Component& c) {
  HierarchyChanged();
  if (c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
  if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  Forget(c);
}

void Engine::DestroyImmediate(GameObject& object) {
  HierarchyChanged();
  // The whole subtree sleeps first, so each OnDisable due in it runs before the first OnDestroy.
  if (object.activeInHierarchy()) Sleep(object);
  std::function<void(GameObject&)> destroyTree = [&](GameObject& o) {
    // Marked even when nobody queued it, so a QueueDestroy from an OnDestroy below is ignored.
    o.destroyQueued_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c == o.transform_) continue;
      if (c->awoken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      Forget(*c);
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) destroyTree(*o.children_[i]);
  };
  destroyTree(object);

  std::unique_ptr<GameObject> owned;
  if (GameObject* parent = object.parent_) {
    auto& siblings = parent->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &object; });
    if (it != siblings.end()) {
      // Ownership leaves the parent's list before the object is freed, so the list never holds a
      // half-destroyed child.
      owned = std::move(*it);
      siblings.erase(it);
    }
  } else {
    owned = object.scene_->TakeRoot(object);
  }
  owned.reset();  // frees the subtree; every Ref to it now reads null
}

void Engine::FlushDestroys() {
  // Repeats because OnDisable and OnDestroy may queue more. Each batch is moved out first, so
  // those additions land in the emptied member and not in the list being walked.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.Get();
      if (!c) continue;
      DestroyComponentNow(*c);
      GameObject& owner = c->gameObject();
      // Looked up only now, since the callbacks may have changed the owner's component list.
      auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                             [&](const auto& p) { return p.get() == c; });
      if (it != owner.components_.end()) owner.components_.erase(it);
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects)
      if (GameObject* o = ref.Get()) DestroyImmediate(*o);
  }
  std::erase(live_, static_cast<Component*>(nullptr));
  std::erase(pendingStarts_, static_cast<Component*>(nullptr));
}

}  // namespace engine
