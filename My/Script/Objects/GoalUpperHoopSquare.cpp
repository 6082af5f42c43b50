/*
 * First half of the HOOP-9 goal test: writes the hoop's number on the ball for the zone below to
 * compare.
 */
#include "My/Script/Objects/GoalUpperHoopSquare.h"

#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/GoalHoops.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"

void GoalUpperHoopSquare::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().layer() != engine::LayerOf("Ball") || other.isTrigger) return;
  Ball* ball = other.gameObject().GetComponent<Ball>();
  // A counted ball keeps its mark; otherwise a newer hoop's number replaces the older one.
  if (!ball || ball->checkGoalUpper == Ball::CountedGoal) return;
  if (const GoalHoops* hoop = gameObject().GetComponentInParent<GoalHoops>())
    ball->checkGoalUpper = hoop->goalID;
}
