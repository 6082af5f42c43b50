#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/ColliderShape.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class PhysicsBody;

// One collider as Bullet sees it. Bullet shapes point here through their user pointer, so a
// contact or hit leads back to the collider and its material.
struct ColliderSlot {
  Collider* collider = nullptr;
  std::uint64_t id = 0;
  PhysicMaterial material;
  PhysicsBody* body = nullptr;
};

// Everything physical about one game object: its Rigidbody (if any), its colliders and the
// Bullet objects built from them. Solid colliders make one rigid body; trigger colliders make
// one separate collision object that follows the same pose and never pushes anything.
class PhysicsBody {
 public:
  enum class Kind {
    Static,       // no Rigidbody, never moved: costs nothing while it sits still
    MovedStatic,  // no Rigidbody, but its Transform was written: moves like a kinematic body
    Kinematic,
    Dynamic,
  };

  explicit PhysicsBody(GameObject& object) : object(object) {}
  PhysicsBody(const PhysicsBody&) = delete;
  PhysicsBody& operator=(const PhysicsBody&) = delete;

  // Builds the Bullet side from the components as they are now and adds it to the world.
  void Build(btDiscreteDynamicsWorld& world, int group, int mask, const btVector3& gravity);
  // Removes the Bullet side from the world; a dynamic body's motion goes back into its
  // Rigidbody first so a rebuild carries on where it left off.
  void Teardown(btDiscreteDynamicsWorld& world);
  void Refilter(btDiscreteDynamicsWorld& world, int group, int mask);
  // The Transform was written since the last step: move there.
  void FollowTransform(btDiscreteDynamicsWorld& world);
  // After a step: the simulated pose goes to the Transform (and to the triggers riding along).
  void WritePoseToTransform(btDiscreteDynamicsWorld& world);
  // Per-step settings of a dynamic body that may change at any time.
  void ApplyRigidbodySettings(const btVector3& gravity);
  // Whether the components no longer match what was built.
  bool NeedsRebuild() const;
  Kind WantedKind() const;

  const ColliderSlot* SolidSlot(int childIndex) const;
  const ColliderSlot* TriggerSlot(int childIndex) const;
  bool isBuilt() const { return built; }
  btRigidBody* rigid() const { return body_.get(); }
  btCollisionObject* triggerObject() const { return trigger_.get(); }
  bool isDynamic() const { return built && kind == Kind::Dynamic && body_; }

  GameObject& object;
  Rigidbody* rigidbody = nullptr;
  std::vector<Collider*> colliders;  // registered, in registration order
  bool dirty = true;
  bool hasMoved = false;   // a static body whose Transform has been written at least once
  bool wasActive = false;  // awake at the start of the current step
  glm::vec3 preStepVelocity{0.0f};

  // What was built.
  bool built = false;
  Kind kind = Kind::Static;
  int layer = 0;
  glm::vec3 scale{1.0f};
  float mass = 0.0f;
  unsigned long long version = 0;
  std::uint64_t filterVersion = 0;  // the world's layer matrix version this body was filtered with
  float smallestRadius = 0.0f;
  std::vector<ColliderShape> builtShapes;  // parallel to `colliders`

 private:
  btTransform PoseFromTransform() const;
  std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape, ColliderSlot& slot);
  btCollisionShape* Combine(std::vector<std::unique_ptr<ColliderSlot>>& slots,
                            std::vector<ColliderShape>& parts);

  int group_ = 0;
  int mask_ = 0;
  std::vector<std::unique_ptr<ColliderSlot>> solidSlots_;
  std::vector<std::unique_ptr<ColliderSlot>> triggerSlots_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCollisionObject> trigger_;
};

// The physics body behind a Bullet object (ours carry it in their user pointer).
inline PhysicsBody* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}
inline bool IsTriggerObject(const btCollisionObject* object) {
  return object && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
// The collider behind a shape Bullet reports in a contact (a compound's child shape included).
inline const ColliderSlot* SlotOf(const btCollisionShape* shape) {
  return shape ? static_cast<const ColliderSlot*>(shape->getUserPointer()) : nullptr;
}

}  // namespace engine
