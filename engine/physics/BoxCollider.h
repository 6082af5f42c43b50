#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// An axis-aligned box (in the object's space) of full edge lengths `size` around `center`.
class BoxCollider final : public Collider {
 public:
  glm::vec3 size{1.0f};

  ColliderShape Shape() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    s.isTrigger = isTrigger;
    s.material = material;
    return s;
  }
};

}  // namespace engine
