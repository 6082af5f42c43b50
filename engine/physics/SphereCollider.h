#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere around `center`. Under a non-uniform scale the largest axis sets the radius.
class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

  ColliderShape Shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    s.isTrigger = isTrigger;
    s.material = material;
    return s;
  }
};

}  // namespace engine
