/*
 * A small state machine over named clips: a state's clip poses the game object for a given time.
 * Enter switches the state and samples at once, so a new state shows without waiting a frame.
 * LateUpdate advances the time, then takes at most one transition, or else samples the current
 * clip.
 */
#include "engine/ui/Animator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Animator::AddState(const std::string& name, AnimationClip clip) {
  states_[name] = std::move(clip);
  // The first state added becomes the default. It is entered right away if the component is
  // already enabled, since OnEnable had no state to enter then.
  if (defaultState_.empty()) defaultState_ = name;
  if (current_.empty() && IsActiveAndEnabled()) Enter(defaultState_, 0.0);
}

void Animator::AddTransition(const std::string& from, const std::string& trigger, const std::string& to) {
  transitions_.push_back({from, trigger, to});
}

void Animator::AddExitTransition(const std::string& from, const std::string& to) {
  // An empty trigger is what marks an exit transition for LateUpdate.
  transitions_.push_back({from, "", to});
}

void Animator::Play(const std::string& state, double normalizedTime) {
  auto it = states_.find(state);
  if (it == states_.end()) {
    Log::Warning("Animator on '" + gameObject().name() + "' has no state '" + state + "'");
    return;
  }
  Enter(state, normalizedTime * it->second.length);
}

double Animator::normalizedTime() const {
  auto it = states_.find(current_);
  // An unknown state or a clip without length reads as finished.
  if (it == states_.end() || it->second.length <= 0.0) return 1.0;
  // The time is not wrapped, so a looping clip goes past 1: 2.5 means halfway through its third
  // run.
  return time_ / it->second.length;
}

void Animator::Enter(const std::string& state, double time) {
  current_ = state;
  time_ = time;
  Sample();
}

void Animator::Sample() {
  auto it = states_.find(current_);
  if (it == states_.end() || !it->second.sample) return;
  const AnimationClip& clip = it->second;
  double t = time_;
  // At time 5, a looping clip of length 2 is sampled at 1, while one that does not loop holds its
  // last pose at 2.
  if (clip.length > 0.0) t = clip.loop ? std::fmod(time_, clip.length) : std::min(time_, clip.length);
  else t = 0.0;
  clip.sample(gameObject(), t);
}

void Animator::OnEnable() {
  // Like a freshly shown panel: back to the idle pose, no stale triggers.
  triggers_.clear();
  if (!defaultState_.empty()) Enter(defaultState_, 0.0);
}

void Animator::LateUpdate() {
  if (current_.empty()) return;
  const double dt = (updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed;
  time_ += dt;
  auto it = states_.find(current_);
  const bool ended = it != states_.end() && !it->second.loop && time_ >= it->second.length;
  // Triggers first (the game asked for them), then the end of a clip.
  for (const Transition& tr : transitions_) {
    // An empty from matches any state. Among several matches the transition added first wins.
    if (tr.trigger.empty() || (!tr.from.empty() && tr.from != current_) || !triggers_.count(tr.trigger)) continue;
    if (!states_.count(tr.to)) continue;
    // Used up only when a transition is taken; a trigger that fits nothing yet stays set until a
    // later state accepts it or OnEnable clears it.
    triggers_.erase(tr.trigger);
    Enter(tr.to, 0.0);
    return;
  }
  if (ended)
    for (const Transition& tr : transitions_)
      if (tr.trigger.empty() && tr.from == current_ && states_.count(tr.to)) {
        // Carry the overshoot so chained clips keep their rhythm.
        const double over = time_ - it->second.length;
        // A clip of length 1.0 left at 1.03 starts the next one at 0.03.
        Enter(tr.to, over);
        return;
      }
  // Also reached by an ended clip with no way out, which keeps its last pose.
  Sample();
}

}  // namespace engine
