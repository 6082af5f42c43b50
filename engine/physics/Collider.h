#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicMaterial.h"

namespace engine {

class PhysicsBody;
class Rigidbody;

// Base of the collider shapes. Fields may be set at any time; the world picks the change up at
// its next step or query. Every collider on an object joins that object's one physics body.
class Collider : public Component {
 public:
  glm::vec3 center{0.0f};
  bool isTrigger = false;
  PhysicMaterial material;

  // The Rigidbody on the same object, if any.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // The shape as it stands now (used by the world).
  virtual ColliderShape Shape() const = 0;

 private:
  friend class PhysicsWorld;
  friend class PhysicsBody;
  std::uint64_t id_ = 0;  // set while registered with a world; unique within that world
};

}  // namespace engine
