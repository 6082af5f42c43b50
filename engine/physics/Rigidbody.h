#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/CollisionDetectionMode.h"

namespace engine {

class PhysicsBody;

// Makes its object's colliders move under forces and gravity. Without one, colliders are fixed
// (they follow their Transform when it is written, pushing what they move into).
//
// Drag works per physics step as v *= 1 / (1 + drag * dt) (the same for angular drag), applied
// before the step's forces; Bullet's own damping stays off.
class Rigidbody final : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Moved only by its Transform; pushes dynamic bodies with the velocity of that move.
  bool isKinematic = false;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  // The body falls asleep after staying below both speeds for two seconds.
  float sleepLinearVelocity = 0.1f;   // units per second
  float sleepAngularVelocity = 0.2f;  // radians per second
  // Spin is clamped to this after each step, like a typical engine's default.
  float maxAngularVelocity = 7.0f;

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  // A force acting over the next physics step: that step changes the velocity by F * dt / mass.
  void AddForce(const glm::vec3& force);
  // A torque acting over the next physics step, through the body's inverse inertia.
  void AddTorque(const glm::vec3& torque);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsBody;
  friend class PhysicsWorld;

  // Held here while the body is not built yet (a new object before its first step) and carried
  // over when the body is rebuilt.
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  glm::vec3 force_{0.0f};
  glm::vec3 torque_{0.0f};
  bool sleeping_ = false;
  PhysicsBody* body_ = nullptr;
};

}  // namespace engine
