#pragma once

#include "engine/core/Component.h"

// The zone just above the ring: a ball entering it is marked as coming in from above.
class GoalUpperSquare : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
