#pragma once

#include <glm/glm.hpp>

#include "engine/physics/PhysicMaterial.h"

namespace engine {

// Everything the world needs to build one collider, in the object's unscaled local space. The
// world keeps the copy it built from and rebuilds when a collider's fields no longer match it.
struct ColliderShape {
  enum class Kind { Sphere, Box };

  Kind kind = Kind::Sphere;
  glm::vec3 center{0.0f};
  float radius = 0.5f;   // spheres
  glm::vec3 size{1.0f};  // boxes, full edge lengths
  bool isTrigger = false;
  PhysicMaterial material;

  bool operator==(const ColliderShape&) const = default;
};

}  // namespace engine
