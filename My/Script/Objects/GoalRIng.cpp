/*
 * Builds the rim at start from sphere colliders spaced evenly on a horizontal circle.
 */
#include "My/Script/Objects/GoalRIng.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/SphereCollider.h"

void GoalRIng::Start() {
  for (int i = 0; i < SphereCount; ++i) {
    // Steps of 30 degrees in radians: i = 3 is 90 degrees, which puts x at 0.088 + 1.046 = 1.134.
    const double a = static_cast<double>(i) * 30.0 * 3.14159265358979323846 / 180.0;
    auto& sphere = gameObject().AddComponent<engine::SphereCollider>();
    sphere.radius = SphereRadius;
    sphere.center = glm::vec3(CenterX + RingRadius * static_cast<float>(std::sin(a)), CenterY,
                              CenterZ + RingRadius * static_cast<float>(std::cos(a)));
    sphere.material = material;
  }
}
