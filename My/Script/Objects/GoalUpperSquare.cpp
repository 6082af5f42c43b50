/*
 * First half of the goal test on the single hoop: copies the id of the parent's Goal to the ball.
 */
#include "My/Script/Objects/GoalUpperSquare.h"

#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/Goal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"

void GoalUpperSquare::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().layer() != engine::LayerOf("Ball") || other.isTrigger) return;
  Ball* ball = other.gameObject().GetComponent<Ball>();
  // Overwriting the counted mark would let a ball that bounces back up score a second time.
  if (!ball || ball->checkGoalUpper == Ball::CountedGoal) return;
  engine::GameObject* parent = gameObject().parentObject();
  const Goal* goal = parent ? parent->GetComponent<Goal>() : nullptr;
  if (!goal) return;
  ball->checkGoalUpper = goal->goalID;
}
