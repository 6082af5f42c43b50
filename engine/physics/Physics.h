#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>

#include "engine/physics/RaycastHit.h"

namespace engine {

// The game's shorthands for the current PhysicsWorld. Without a world, rays hit nothing.
class Physics {
 public:
  static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
  // Every layer but "Ignore Raycast" (layer 2).
  static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << 2);
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // An infinite length is cut at 100000 units.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      std::uint32_t layerMask, RaycastHit& hit, bool includeTriggers = true);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, std::uint32_t layerMask = DefaultRaycastLayers) {
    return Raycast(origin, direction, maxDistance, layerMask, hit);
  }

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
};

}  // namespace engine
