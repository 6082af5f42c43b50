#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Transform;

// All tweens and delayed calls of the engine. Stepped once a frame after the coroutines; each
// tween counts game time (stops while the time scale is 0) or real time.
class TweenManager {
 public:
  Tween& To(std::function<float()> getter, std::function<void(float)> setter, float to, double duration);
  Tween& To(std::function<glm::vec3()> getter, std::function<void(const glm::vec3&)> setter,
            const glm::vec3& to, double duration);
  // A plain value from `from` to `to`, each step handed to `setter`.
  Tween& Value(float from, float to, double duration, std::function<void(float)> setter);
  // `action` runs once `delay` seconds have passed; linear, no value.
  Tween& DelayedCall(double delay, std::function<void()> action);

  // Transform tweens; each is linked to the transform, so it ends with its object.
  Tween& Move(Transform& t, const glm::vec3& to, double duration);
  Tween& LocalMove(Transform& t, const glm::vec3& to, double duration);
  Tween& Scale(Transform& t, const glm::vec3& to, double duration);
  Tween& Rotate(Transform& t, const glm::vec3& eulerDegrees, double duration);

  // Stop tweens; with `complete` they jump to their end and run their completion first.
  // Returns how many were stopped.
  int Kill(int id, bool complete = false);
  bool Kill(TweenHandle handle, bool complete = false);
  int KillLinkedTo(const Object& target);
  void KillAll();
  bool IsTweening(int id) const;
  bool IsRunning(TweenHandle handle) const;
  std::size_t Count() const;

  void Update(double gameDelta, double realDelta);

 private:
  Tween& Add(std::unique_ptr<Tween> tween);
  // Advance one tween; true when it has finished.
  bool Advance(Tween& tween, double delta);
  void Finish(Tween& tween, bool runCompletion);
  void Stop(Tween& tween, bool complete);
  static double EndProgress(const Tween& tween);

  std::vector<std::unique_ptr<Tween>> tweens_;
  TweenHandle nextHandle_ = 1;
};

}  // namespace engine
