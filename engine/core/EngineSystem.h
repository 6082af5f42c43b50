#pragma once

namespace engine {

class Scene;

// A module that takes part in the frame loop (physics, audio, UI events, rendering). Each hook
// runs at its fixed place in the frame; see Engine::RunFrame for the order.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // After input, before any component runs.
  virtual void BeginFrame() {}
  // After the components' FixedUpdate of each physics step, with the step's length.
  virtual void FixedStep(double /*seconds*/) {}
  // Before the components' Update (pointer routing to the UI).
  virtual void PreUpdate() {}
  // After LateUpdate (layout).
  virtual void PostLateUpdate() {}
  virtual void Render() {}
  // After deferred destroys and scene operations.
  virtual void EndFrame() {}
  // The application went to the background (true) or came back (false), after the components
  // heard of it.
  virtual void ApplicationPause(bool /*paused*/) {}
  // Whether a scene held for its activation is ready to show as far as this system is
  // concerned; systems that get held scenes ready behind a fade answer false until done.
  virtual bool ReadyToShow(const Scene& /*held*/) const { return true; }
};

}  // namespace engine
