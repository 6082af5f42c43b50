#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

// One animation: a function that poses the object at t seconds into the clip (0 … length).
struct AnimationClip {
  std::function<void(GameObject&, double t)> sample;
  double length = 0.0;
  bool loop = false;
};

// Named states playing small clips, switched by triggers ("Show", "Hide") or when a clip ends.
// The first state added is the default (an idle state such as "Idol"); enabling the object
// starts there. Clips sample in LateUpdate, so a trigger set in Update shows the same frame.
class Animator final : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };  // UnscaledTime plays on while paused

  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1.0f;

  void AddState(const std::string& name, AnimationClip clip);
  void SetDefaultState(const std::string& name) { defaultState_ = name; }
  // On `trigger`, go from state `from` ("" = any state) to `to`.
  void AddTransition(const std::string& from, const std::string& trigger, const std::string& to);
  // When the (non-looping) clip of `from` has played to its end, go on to `to`.
  void AddExitTransition(const std::string& from, const std::string& to);

  void SetTrigger(const std::string& trigger) { triggers_.insert(trigger); }
  void ResetTrigger(const std::string& trigger) { triggers_.erase(trigger); }
  // Switch to a state now, at a point of its clip (0 … 1), and pose the object there.
  void Play(const std::string& state, double normalizedTime = 0.0);

  const std::string& currentStateName() const { return current_; }
  bool IsInState(const std::string& name) const { return current_ == name; }
  // Time in the current state as a fraction of its clip; past 1 once a non-looping clip ended.
  double normalizedTime() const;
  bool HasState(const std::string& name) const { return states_.count(name) != 0; }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Transition {
    std::string from, trigger, to;
  };
  void Enter(const std::string& state, double time);
  void Sample();

  std::map<std::string, AnimationClip> states_;
  std::vector<Transition> transitions_;
  std::set<std::string> triggers_;
  std::string defaultState_, current_;
  double time_ = 0.0;
};

}  // namespace engine
