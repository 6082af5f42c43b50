#pragma once

#include "engine/core/Component.h"

// The root of a hoop. Its id tells the two goal zones that a ball came through this hoop's ring.
class Goal : public engine::Component {
 public:
  static constexpr int CourseGoalID = 333;

  int goalID = CourseGoalID;

  void Start() override { goalID = CourseGoalID; }
};
