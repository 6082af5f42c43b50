#pragma once

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;

// What a component learns when its object starts touching another one. Seen from the receiver:
// `collider` and `gameObject` are the other side.
struct Collision {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  glm::vec3 point{0.0f};
  // Points from the other side towards the receiver.
  glm::vec3 normal{0.0f};
  // The other side's velocity minus the receiver's, as they were just before the impact.
  glm::vec3 relativeVelocity{0.0f};
};

}  // namespace engine
