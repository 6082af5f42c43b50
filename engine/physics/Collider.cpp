/*
 * Registers a collider with the current physics world while it is enabled, and finds the Rigidbody
 * beside it; without a world, enabling and disabling do nothing.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject().GetComponent<Rigidbody>();
}

void Collider::OnEnable() {
  if (auto* world = PhysicsWorld::Current()) world->AddCollider(*this);
}

void Collider::OnDisable() {
  // Id 0 means no world holds this collider, so there is nothing to remove.
  if (auto* world = PhysicsWorld::Current(); world && id_ != 0) world->RemoveCollider(*this);
}

}  // namespace engine
