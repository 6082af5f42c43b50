#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

// One basketball of the stage: its serial number, its goal mark and whether it has flown clean.
class Ball : public engine::Component {
 public:
  // Marks in checkGoalUpper: a ball that has been counted can never score again.
  static constexpr int CountedGoal = 9999;

  int iSiriNo = 0;
  int checkGoalUpper = 0;
  bool isNoTouch = true;
  bool isColorBall = false;
  int countSE = 0;

  // A ball that has stayed within a small box for a second is at rest, whatever its body says:
  // one wedged between two boards keeps trembling and never falls asleep.
  static constexpr float RestBoxHalfSize = 0.1f;
  static constexpr double RestSeconds = 1.0;
  bool IsResting() const;
  // The launcher lets go of the ball: the time it sat still there was being held, not resting.
  void LetGo() { stepsInRestBox_ = -1; }

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  glm::vec3 restBoxCenter_{0.0f};
  int stepsInRestBox_ = -1;  // none measured yet
};
