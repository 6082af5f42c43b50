/*
 * Drives a particle burst through whole engine frames on a manual clock, so the results do not
 * depend on real time. A test sets the public fields, calls Play, then compares the particles
 * before and after StepFrame. The fixture's member `engine` shares its name with the namespace:
 * `engine.` reaches the member, while `engine::` still finds the namespace.
 */
#include "engine/render/ParticleBurst.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/render/SceneFixture.h"

namespace {

class ParticleBurstTest : public SceneTest {
 protected:
  engine::ParticleBurst& MakeBurst(glm::vec3 at) {
    auto& object = Object("Burst");
    object.transform().SetPosition(at);
    auto& burst = object.AddComponent<engine::ParticleBurst>();
    burst.count = 40;
    burst.lifetime = 0.5f;
    return burst;
  }
};

TEST_F(ParticleBurstTest, FliesOutFallsFadesAndEndsWithinItsLifetime) {
  auto& burst = MakeBurst({1, 2, 3});
  burst.Play();
  ASSERT_EQ(burst.particles().size(), 40u);
  for (const auto& p : burst.particles()) {
    EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
    const float speed = glm::length(p.velocity);
    EXPECT_GE(speed, burst.speedMin - 1e-4f);
    EXPECT_LE(speed, burst.speedMax + 1e-4f);
    EXPECT_LE(p.lifetime, 0.5f);
  }
  // A copy, because the next frame changes the particles in place and the comparison needs the
  // starting values.
  const auto first = burst.particles().front();
  engine.StepFrame();  // the manual clock moves one frame of game time
  ASSERT_FALSE(burst.particles().empty());
  const auto& later = burst.particles().front();
  EXPECT_GT(later.age, 0.0f);
  EXPECT_LT(later.velocity.y, first.velocity.y) << "gravity pulls down";
  EXPECT_LT(burst.SizeOf(later), burst.SizeOf(first));
  EXPECT_LT(burst.ColorOf(later).a, burst.ColorOf(first).a);

  int frames = 0;
  // The limit of 100 keeps a burst that never ends from hanging the test; the check after the loop
  // then reports it.
  while (burst.isPlaying() && frames < 100) {
    engine.StepFrame();
    ++frames;
  }
  EXPECT_FALSE(burst.isPlaying());
  EXPECT_LE(frames, 16) << "a 0.5 s burst is over after 15 or 16 frames at 30 fps";
}

TEST_F(ParticleBurstTest, PlayRestartsTheSameBurstFromWhereTheObjectIsNow) {
  auto& burst = MakeBurst({0, 0, 0});
  burst.Play();
  const auto original = burst.particles();
  engine.StepFrame();
  engine.StepFrame();
  burst.transform().SetPosition({5, 0, 0});
  burst.Play();
  ASSERT_EQ(burst.particles().size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(burst.particles()[i].age, 0.0f);
    EXPECT_EQ(burst.particles()[i].position, glm::vec3(5, 0, 0));
    // Exact equality holds only if Play starts the random sequence over; carrying on from the
    // first run would give other velocities.
    EXPECT_EQ(burst.particles()[i].velocity, original[i].velocity) << "same seed, same burst";
  }
}

TEST_F(ParticleBurstTest, SpreadZeroShootsAlongTheDirectionAndPauseHoldsIt) {
  auto& burst = MakeBurst({0, 0, 0});
  burst.direction = {0, 0, 2};
  burst.spread = 0.0f;
  burst.Play();
  for (const auto& p : burst.particles()) {
    const glm::vec3 d = glm::normalize(p.velocity);
    EXPECT_NEAR(d.z, 1.0f, 1e-5f);
  }
  // The time scale is static and outlives this test, so it is set back to 1 at the end. The check
  // in between is an EXPECT, which lets that line run even when it fails.
  engine::Time::SetTimeScale(0.0);
  const auto held = burst.particles().front();
  engine.StepFrame();
  EXPECT_EQ(burst.particles().front().position, held.position);
  engine::Time::SetTimeScale(1.0);
}

}  // namespace
