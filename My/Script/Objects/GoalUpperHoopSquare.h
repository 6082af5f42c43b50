#pragma once

#include "engine/core/Component.h"

// The zone above a HOOP-9 ring: marks a ball coming in from above with the hoop's number.
class GoalUpperHoopSquare : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
