/*
 * Gives one interface to a body's motion whether or not Bullet is simulating it. Calls go straight
 * to the Bullet body while a dynamic one exists; otherwise they read or change the values stored
 * in the component. Enabling and disabling join and leave the current world, which works through
 * the same `body_` pointer.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
// Null also when a dynamic body has no Bullet object yet, so one test sends callers to the stored
// values.
btRigidBody* Simulated(PhysicsBody* body) {
  return body && body->isDynamic() ? body->rigid() : nullptr;
}
}  // namespace

glm::vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = Simulated(body_)) return ToGlm(b->getLinearVelocity());
  // A kinematic body reports the velocity of its last move.
  if (body_ && body_->rigid() && body_->kind == PhysicsBody::Kind::Kinematic)
    return ToGlm(body_->rigid()->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (btRigidBody* b = Simulated(body_)) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so the change would otherwise
    // have no effect until something else woke it.
    b->activate(true);
    return;
  }
  velocity_ = v;
  sleeping_ = false;
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Simulated(body_)) return ToGlm(b->getAngularVelocity());
  if (body_ && body_->rigid() && body_->kind == PhysicsBody::Kind::Kinematic)
    return ToGlm(body_->rigid()->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (btRigidBody* b = Simulated(body_)) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
    return;
  }
  angularVelocity_ = w;
  sleeping_ = false;
}

void Rigidbody::AddForce(const glm::vec3& force) {
  if (btRigidBody* b = Simulated(body_)) {
    b->applyCentralForce(ToBt(force));
    b->activate(true);
    return;
  }
  // Adds up, unlike a stored velocity: two calls with (1, 0, 0) leave (2, 0, 0).
  force_ += force;
  sleeping_ = false;
}

void Rigidbody::AddTorque(const glm::vec3& torque) {
  if (btRigidBody* b = Simulated(body_)) {
    b->applyTorque(ToBt(torque));
    b->activate(true);
    return;
  }
  torque_ += torque;
  sleeping_ = false;
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = Simulated(body_)) {
    // Cleared so that waking does not resume the old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->clearForces();
    b->setActivationState(ISLAND_SLEEPING);
    return;
  }
  velocity_ = angularVelocity_ = force_ = torque_ = glm::vec3(0.0f);
  sleeping_ = true;
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Simulated(body_)) {
    b->activate(true);
    return;
  }
  sleeping_ = false;
}

bool Rigidbody::IsSleeping() const {
  // A body that Bullet merely marks as wanting deactivation still counts as awake.
  if (btRigidBody* b = Simulated(body_)) return !b->isActive();
  return sleeping_;
}

void Rigidbody::OnEnable() {
  if (auto* world = PhysicsWorld::Current()) world->AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
  // `body_` is still null if no world existed at enable time.
  if (auto* world = PhysicsWorld::Current(); world && body_) world->RemoveRigidbody(*this);
}

}  // namespace engine
