#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicMaterial.h"

// The hoop's ring: a circle of small spheres, so a ball rattles on the rim instead of sliding
// round a smooth tube.
class GoalRIng : public engine::Component {
 public:
  static constexpr int SphereCount = 12;
  static constexpr float SphereRadius = 0.042f;
  static constexpr float RingRadius = 1.046f;
  static constexpr float CenterX = 0.088f, CenterY = 2.874f, CenterZ = 1.109f;

  engine::PhysicMaterial material;

  void Start() override;
};
