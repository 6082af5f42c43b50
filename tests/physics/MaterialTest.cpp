/*
 * Checks how two bounciness values become one, first by calling PhysicMaterial::Combine directly
 * and then by dropping a ball in the simulation. Both tests walk the same Cases table, so a new
 * row is covered by the arithmetic and by a real bounce.
 */
#include <glm/glm.hpp>

#include "tests/physics/PhysicsFixture.h"

namespace {

using engine::GameObject;
using engine::PhysicMaterial;
using Mode = engine::PhysicMaterialCombine;

struct BounceCase {
  const char* name;
  float ball;
  Mode ballMode;
  float floor;
  Mode floorMode;
  float expected;  // combined bounciness
};

// The stronger mode of the two sides decides: Average < Minimum < Multiply < Maximum.
const BounceCase Cases[] = {
    {"both average", 0.8f, Mode::Average, 0.8f, Mode::Average, 0.8f},
    {"average of ball and dead floor", 0.8f, Mode::Average, 0.0f, Mode::Average, 0.4f},
    {"floor asks for the maximum", 0.8f, Mode::Average, 0.0f, Mode::Maximum, 0.8f},
    {"ball asks for the product", 0.8f, Mode::Multiply, 0.5f, Mode::Average, 0.4f},
    {"minimum beats average", 0.8f, Mode::Average, 0.0f, Mode::Minimum, 0.0f},
    {"maximum beats multiply", 0.6f, Mode::Multiply, 0.2f, Mode::Maximum, 0.6f},
};

TEST(PhysicMaterialTest, CombinesByTheHigherRankedMode) {
  for (const BounceCase& c : Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(PhysicMaterial::Combine(c.ball, c.ballMode, c.floor, c.floorMode), c.expected);
    // Swapping the sides must not change the result, whichever of them holds the deciding mode.
    EXPECT_FLOAT_EQ(PhysicMaterial::Combine(c.floor, c.floorMode, c.ball, c.ballMode), c.expected);
  }
}

// A drop from height h comes back up to about e * e * h.
TEST_F(PhysicsTest, BallsBounceAsTheirCombinedMaterialsSay) {
  constexpr float Drop = 1.5f, Radius = 0.12f;
  for (const BounceCase& c : Cases) {
    SCOPED_TRACE(c.name);
    GameObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& fm = floor.GetComponent<engine::BoxCollider>()->material;
    fm.bounciness = c.floor;
    fm.bounceCombine = c.floorMode;
    // The underside starts exactly Drop above the floor's top at y = 0.
    GameObject& ball = Ball("Ball", {0, Radius + Drop, 0}, Radius);
    auto& bm = ball.GetComponent<engine::SphereCollider>()->material;
    bm.bounciness = c.ball;
    bm.bounceCombine = c.ballMode;

    ASSERT_GT(StepsUntil([&] { return Count("Ball|Floor") == 1; }, 100), 0);
    float apex = 0.0f;
    for (int i = 0; i < 60; ++i) {
      Steps(1);
      // Height of the underside, tracked only after the first contact so the drop itself doesn't
      // count.
      apex = std::max(apex, ball.transform().position().y - Radius);
    }
    // For 0.8 the ball should regain 0.64 of the drop, 0.96 of 1.5.
    EXPECT_NEAR(apex / Drop, c.expected * c.expected, 0.08f);
    engine::Destroy(ball);
    engine::Destroy(floor);
    Steps(1);
    // The wait above needs a count of exactly one, so old entries would end it early or make it
    // fail.
    log.clear();
  }
}

}  // namespace
