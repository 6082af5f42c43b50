#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A short 3-D burst (a goal, a swish): round sprites that fly out of the object's position,
// fall with gravity and fade and shrink over their life. Runs on game time, so a pause holds it.
class ParticleBurst : public Component {
 public:
  struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
  };

  int count = 24;
  float lifetime = 0.8f;  // seconds; each particle lives 70..100 % of it
  float speedMin = 2.0f;
  float speedMax = 5.0f;
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // main direction of the burst
  float spread = 1.0f;                    // 0: along direction only … 1: every direction
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float startSize = 0.3f;  // world units across
  float endSize = 0.05f;
  glm::vec4 startColor{1.0f, 0.85f, 0.3f, 1.0f};
  glm::vec4 endColor{1.0f, 0.4f, 0.1f, 0.0f};
  bool additive = true;  // glow; false blends normally
  bool playOnAwake = false;
  std::uint32_t seed = 1;  // same seed, same burst

  // Starts the burst again from the object's current position.
  void Play();
  void Stop() { particles_.clear(); }
  bool isPlaying() const { return !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances every particle; Update calls it with the frame's game time.
  void Simulate(float seconds);

  float SizeOf(const Particle& p) const;
  glm::vec4 ColorOf(const Particle& p) const;

  void Awake() override;
  void Update() override;

 private:
  std::vector<Particle> particles_;
  std::uint32_t rng_ = 1;
  float Random01();
};

}  // namespace engine
