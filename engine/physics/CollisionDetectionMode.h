#pragma once

namespace engine {

// Continuous sweeps the body's smallest collider along its motion each step so a fast ball cannot
// jump over a thin obstacle (the ring) between two steps.
enum class CollisionDetectionMode { Discrete, Continuous };

}  // namespace engine
