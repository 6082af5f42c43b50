#include <glm/glm.hpp>

#include "tests/physics/PhysicsFixture.h"

namespace {

using engine::GameObject;

TEST_F(PhysicsTest, ContactBeginsOncePerTouchAndReachesBothSides) {
  GameObject& floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject& ball = Ball("Ball", {0, 0.5f + 0.12f + 0.3f, 0});
  ball.GetComponent<engine::SphereCollider>()->material.bounciness = 0.0f;
  Steps(100);  // lands at once, then rests for about two seconds

  EXPECT_EQ(Count("Ball|Floor"), 1);
  EXPECT_EQ(Count("Floor|Ball"), 1);
  const engine::Collision& hit = ProbeOf(ball).collisions.at(0);
  EXPECT_EQ(hit.collider, floor.GetComponent<engine::BoxCollider>());
  EXPECT_EQ(hit.gameObject, &floor);
  EXPECT_NEAR(hit.point.y, 0.5f, 0.05f);
  EXPECT_GT(hit.normal.y, 0.9f);                    // from the floor towards the ball
  EXPECT_NEAR(hit.relativeVelocity.y, 2.4f, 0.3f);  // floor minus ball after falling 0.3
  EXPECT_EQ(ProbeOf(floor).collisions.at(0).gameObject, &ball);
  EXPECT_NEAR(ProbeOf(floor).collisions.at(0).relativeVelocity.y, -2.4f, 0.3f);
}

TEST_F(PhysicsTest, EveryBounceIsOneNewContact) {
  GameObject& floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  floor.GetComponent<engine::BoxCollider>()->material.bounciness = 0.8f;
  GameObject& ball = Ball("Ball", {0, 2.5f, 0});
  int bounces = 0;
  float lastVy = 0.0f;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    const float vy = Body(ball).velocity().y;
    if (lastVy < -0.3f && vy > 0.3f) ++bounces;
    lastVy = vy;
  }
  EXPECT_GE(bounces, 3);
  EXPECT_EQ(Count("Ball|Floor"), bounces);
}

struct RestCase {
  const char* name;
  bool onRing;
};

TEST_F(PhysicsTest, BallsComeToRestAndSleep) {
  for (const RestCase& c : {RestCase{"floor", false}, RestCase{"ring", true}}) {
    SCOPED_TRACE(c.name);
    GameObject& support = c.onRing ? Ring({0, 3, 0}) : Box("Floor", {0, 2.5f, 0}, {10, 1, 10});
    // The ring holds a big ball (radius 0.5 over a 0.45 ring); a small one would drop through.
    GameObject& ball = Ball("Ball", {0.05f, 4, 0}, c.onRing ? 0.5f : 0.12f);
    Body(ball).useGravity = true;
    const int steps = StepsUntil([&] { return Body(ball).IsSleeping(); }, 600);
    ASSERT_GT(steps, 0) << "never fell asleep";
    const float restY = ball.transform().position().y;
    EXPECT_GT(restY, 3.0f) << "it rests on its support";
    Steps(20);
    EXPECT_TRUE(Body(ball).IsSleeping());
    EXPECT_EQ(ball.transform().position().y, restY);

    Body(ball).WakeUp();
    EXPECT_FALSE(Body(ball).IsSleeping());
    Body(ball).Sleep();
    EXPECT_TRUE(Body(ball).IsSleeping());
    engine::Destroy(ball);
    engine::Destroy(support);
    Steps(1);
  }
}

// Glancing hits of a fast shot on the ring's small spheres: every one must deflect the ball.
TEST_F(PhysicsTest, FastBallNeverTunnelsThroughTheRing) {
  constexpr float Speed = 34.0f;  // the strongest shot
  constexpr float RingSphere = 0.042f;
  Ring({0, 0, 0});
  int cases = 0;
  for (float radius : {0.12f, 0.25f, 0.5f}) {
    for (float offset : {0.0f, 0.3f, 0.6f, 0.8f, 0.9f, 0.97f}) {
      // Where the ball is at the step before it meets the ring changes with its start.
      for (float phase : {0.0f, 0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE("radius " + std::to_string(radius) + " offset " + std::to_string(offset) + " phase " +
                     std::to_string(phase));
        // Passes just over the near ring sphere at (0, 0, -0.45).
        const float height = offset * (radius + RingSphere);
        GameObject& ball = Ball("Ball", {0, height, -6.0f - phase * Speed * Dt}, radius);
        auto& rb = Body(ball);
        rb.useGravity = false;
        rb.SetVelocity({0, 0, Speed});
        Steps(20);
        const bool touchedRing = !ProbeOf(ball).collisions.empty() &&
                                 ProbeOf(ball).collisions.front().gameObject->name() == "Ring";
        EXPECT_TRUE(touchedRing);
        EXPECT_GT(glm::length(rb.velocity() - glm::vec3(0, 0, Speed)), 1.0f) << "went on undeflected";
        engine::Destroy(ball);
        Steps(1);
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 72);
}

}  // namespace

// More touching pairs than the world keeps ready (a few hundred): the rest still hold.
TEST_F(PhysicsTest, HundredsOfRestingBallsAllStayOnTheFloor) {
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  std::vector<GameObject*> balls;
  for (int i = 0; i < 400; ++i) {
    GameObject& ball =
        Ball("Ball" + std::to_string(i), {(i % 20) * 0.5f - 5.0f, 0.15f, (i / 20) * 0.5f - 5.0f});
    Body(ball).useGravity = true;
    balls.push_back(&ball);
  }
  Steps(100);
  for (const GameObject* ball : balls) {
    ASSERT_NEAR(ball->transform().position().y, 0.12f, 0.02f) << ball->name();
  }
}
