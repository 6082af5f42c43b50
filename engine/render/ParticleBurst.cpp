/*
 * Spawns a burst of particles in one go and ages them each frame until none are left. Play reseeds
 * the generator and fills the list, Update passes the frame time to Simulate, and SizeOf and
 * ColorOf derive the look from a particle's age.
 */
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

float ParticleBurst::Random01() {
  // xorshift32: the same sequence on every platform and library.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleBurst::Play() {
  // Xorshift never leaves a zero state, so seed 0 becomes 1.
  rng_ = seed ? seed : 1u;
  particles_.clear();
  const glm::vec3 origin = transform().position();
  const glm::vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, 1, 0);
  // A helper parallel to the axis would make the cross product vanish.
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 side1 = glm::normalize(glm::cross(axis, helper)), side2 = glm::cross(axis, side1);
  // At spread 0.5 cosAngle runs from 1 down to 0, a hemisphere.
  const float s = std::clamp(spread, 0.0f, 1.0f);
  for (int i = 0; i < std::max(count, 0); ++i) {
    // Uniform over the cap of directions within the spread around the axis.
    const float cosAngle = 1.0f - Random01() * 2.0f * s;
    const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
    const float turn = Random01() * glm::two_pi<float>();
    const glm::vec3 dir = axis * cosAngle + (side1 * std::cos(turn) + side2 * std::sin(turn)) * sinAngle;
    Particle p;
    p.position = origin;
    p.velocity = dir * (speedMin + (speedMax - speedMin) * Random01());
    // The minimum keeps the lifetime above zero, which SizeOf and ColorOf divide by.
    p.lifetime = std::max(lifetime, 1e-3f) * (0.7f + 0.3f * Random01());
    particles_.push_back(p);
  }
}

void ParticleBurst::Simulate(float seconds) {
  if (seconds <= 0.0f) return;
  for (Particle& p : particles_) {
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
    p.age += seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

float ParticleBurst::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startSize + (endSize - startSize) * t;
}

glm::vec4 ParticleBurst::ColorOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startColor + (endColor - startColor) * t;
}

void ParticleBurst::Awake() {
  if (playOnAwake) Play();
}

void ParticleBurst::Update() {
  Simulate(static_cast<float>(Time::deltaTime()));
}

}  // namespace engine
