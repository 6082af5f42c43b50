/*
 * Works on balls already shot, found by the tag "activeball", comparing their height with the two
 * limits in the header. A ball between 1 and 2 units up is neither pushed nor waited for.
 */
#include "My/Script/Controller/PlayBalls.h"

#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/Launcher.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace play_balls {

void SweepFloor() {
  for (engine::GameObject* ball : engine::GameObject::FindGameObjectsWithTag("activeball")) {
    const glm::vec3 p = ball->transform().position();
    if (p.y >= FloorBallHeight) continue;
    if (engine::Rigidbody* body = ball->GetComponent<engine::Rigidbody>())
      body->AddForce(p.x < 0.0f ? glm::vec3(-1.0f, 0.0f, -3.0f) : glm::vec3(1.0f, 0.0f, -3.0f));
  }
}

bool AnyBallUpHigh(const Launcher* launcher) {
  if (!launcher || !launcher->tfBalls) return false;
  for (const auto& child : launcher->tfBalls->children()) {
    if (!child->activeInHierarchy() || child->IsDestroyQueued()) continue;
    if (!child->CompareTag("activeball") || child->transform().position().y <= InFlightHeight) continue;
    // A ball without a body or a Ball component passes these tests, so it still counts as in
    // flight.
    if (const auto* body = child->GetComponent<engine::Rigidbody>(); body && body->IsSleeping()) continue;
    if (const Ball* ball = child->GetComponent<Ball>(); ball && ball->IsResting()) continue;
    return true;
  }
  return false;
}

}  // namespace play_balls
