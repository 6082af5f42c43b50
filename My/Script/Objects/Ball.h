#pragma once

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

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};
