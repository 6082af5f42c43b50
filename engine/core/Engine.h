#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/AsyncJob.h"
#include "engine/core/Clock.h"
#include "engine/core/Coroutine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/PreparationBudget.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// The engine instance: clock, time, scenes, input, coroutines, tweens, jobs and the modules that
// join the frame loop. One exists while the game (or a test) runs; Engine::Current() reaches it.
class Engine {
 public:
  explicit Engine(std::unique_ptr<Clock> clock);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine& Current();
  static Engine* TryCurrent();

  Clock& clock() { return *clock_; }
  // Null unless the engine runs on a manual clock.
  ManualClock* manualClock() { return manualClock_; }
  TimeState& timeState() { return time_; }
  const TimeState& timeState() const { return time_; }
  SceneManager& scenes() { return *scenes_; }
  Input& input() { return input_; }
  CoroutineScheduler& coroutines() { return coroutines_; }
  TweenManager& tweens() { return tweens_; }
  JobRunner& jobs() { return jobs_; }
  // This frame's time for getting a held scene ready (see PreparationBudget).
  PreparationBudget& preparation() { return preparation_; }
  // True when every system has the held scene ready to show (its texts written, its pictures on
  // the GPU): an activation allowed before then waits a few frames for it.
  bool ReadyToShow(const Scene& held) const;

  void AddSystem(EngineSystem& system);
  void RemoveSystem(EngineSystem& system);

  // Takes a service for the whole run (platform, physics world, UI events, renderer, audio).
  // The engine ends it after its scenes, whose components use it, and before the engine itself,
  // which services register with: adopted services go in the reverse order of adoption, a
  // system leaving the frame loop first. So whatever is adopted later may depend on whatever
  // was adopted before it.
  template <class T>
  T& Adopt(std::unique_ptr<T> service) {
    T& ref = *service;
    services_.push_back(std::shared_ptr<void>(service.release(), [this](void* p) {
      T* s = static_cast<T*>(p);
      if constexpr (std::is_base_of_v<EngineSystem, T>) RemoveSystem(*s);
      delete s;
    }));
    return ref;
  }

  // One frame: input → fixed steps → Update → coroutines → tweens → LateUpdate → jobs →
  // render → end-of-frame waits → deferred destroys and scene operations. On a manual clock the
  // caller moves the clock first (StepFrame does both).
  void RunFrame();
  // Manual clock only: move the clock to the start of the next frame at the frame rate and
  // return that real time in seconds (automation applies its due input in between).
  double AdvanceManualClock();
  // Manual clock only: AdvanceManualClock, then RunFrame.
  void StepFrame() {
    AdvanceManualClock();
    RunFrame();
  }
  // Wall time the last RunFrame spent in the systems' render step, and in all of RunFrame
  // (frame statistics; measured on the steady clock whatever clock drives the game).
  struct FrameCost {
    std::int64_t renderNanos = 0;
    std::int64_t totalNanos = 0;
  };
  const FrameCost& lastFrameCost() const { return lastCost_; }
  // Frame rate that the loop and the manual clock use: the game's target, unless fixed.
  int frameRate() const;
  void FixFrameRate(int fps) { fixedFrameRate_ = fps; }
  // Real-time position of frame n (from 1) at a constant frame rate, without rounding drift.
  std::int64_t FrameStartNanos(std::uint64_t frame) const;

  // Sets the game and real clocks where a recorded play had them when its scene came up, so a
  // replay steps the same times: waits, the countdown and the phase of the physics steps.
  void RestoreTime(std::int64_t gameNanos, std::int64_t realNanos, std::int64_t fixedNanos, double timeScale);

  void NotifyApplicationPause(bool paused);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Plumbing for GameObject and Component.
  void QueueDestroy(GameObject& object);
  // At once, with OnDisable and OnDestroy (scene unloads and shutdown).
  void DestroyImmediate(GameObject& object);
  void QueueDestroy(Component& component);
  void Wake(GameObject& object);
  void Sleep(GameObject& object);
  void OnComponentEnabledChanged(Component& component);
  std::size_t liveComponentCount() const { return live_.size(); }

 private:
  void AdvanceTime();
  void RunStarts();
  template <class F>
  void ForEachLive(F&& f);
  void FlushDestroys();
  void DestroyComponentNow(Component& component);
  void Forget(Component& component);

  std::unique_ptr<Clock> clock_;
  ManualClock* manualClock_ = nullptr;
  TimeState time_;
  std::int64_t lastClockNanos_ = 0;
  int fixedFrameRate_ = 0;
  int rateAnchorFps_ = 0;
  std::uint64_t rateAnchorFrame_ = 0;
  std::int64_t rateAnchorNanos_ = 0;
  std::unique_ptr<SceneManager> scenes_;
  Input input_;
  CoroutineScheduler coroutines_;
  TweenManager tweens_;
  JobRunner jobs_;
  PreparationBudget preparation_;
  std::vector<EngineSystem*> systems_;
  std::vector<std::shared_ptr<void>> services_;  // adopted, ended last to first

  std::vector<Component*> live_;  // awake components, in wake order (null = removed)
  std::vector<Component*> pendingStarts_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  bool quitRequested_ = false;
  FrameCost lastCost_;
};

// The game's shorthands.
inline Scene* ActiveScene() {
  return Engine::Current().scenes().GetActiveScene();
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Scene* scene : Engine::Current().scenes().RunningScenes())
    for (GameObject* root : scene->GetRootGameObjects()) {
      auto found = root->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), found.begin(), found.end());
    }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Scene* scene : Engine::Current().scenes().RunningScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

}  // namespace engine
