#pragma once

namespace engine {

// How two materials' values meet at a contact. When the two sides ask for different modes the
// higher one in this order wins: Average < Minimum < Multiply < Maximum.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

// Surface of a collider: how much of the impact speed comes back and how much it grips.
struct PhysicMaterial {
  float bounciness = 0.0f;
  float dynamicFriction = 0.6f;
  // Bullet has a single friction coefficient: the sliding one is used. This value is kept for
  // scenes that set it, so a later backend can honour it.
  float staticFriction = 0.6f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  bool operator==(const PhysicMaterial&) const = default;

  static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

}  // namespace engine
