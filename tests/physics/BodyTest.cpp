/*
 * Checks how rigid bodies answer forces, torque, drag, direct pose changes, moving obstacles and
 * removal. The tests build their objects with the fixture's Ball and Box, advance time with Steps,
 * then compare velocity, position, ray hits or logged contacts with values worked out by hand.
 * Destroyed objects leave the frame later, so tests that loop over cases step once more after
 * Destroy before reusing the same place.
 */
#include <glm/glm.hpp>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;

// Moves its object every physics step, as the hoop motion does.
class Mover : public engine::Component {
 public:
  explicit Mover(glm::vec3 step) : step_(step) {}
  void FixedUpdate() override { transform().Translate(step_); }

 private:
  // A displacement per physics step, not a speed: 0.05 at 50 steps a second is 2.5 units per
  // second.
  glm::vec3 step_;
};

TEST_F(PhysicsTest, ForceAndTorqueInTheDefaultModeActOverOneStep) {
  constexpr float Mass = 2.0f, Radius = 0.5f;
  // A solid sphere has inertia 2/5 m r^2, here 0.4 * 2 * 0.25 = 0.2, so the torque of -1 changes
  // the spin by -1 * 0.02 / 0.2 = -0.1 in one step.
  const float inertia = 0.4f * Mass * Radius * Radius;
  const glm::vec3 force(0, 0, 6), torque(-1, 0, 0);
  // The launcher pushes a ball in the frame it makes it, before the ball ever stepped.
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live body" : "new body");
    GameObject& ball = Ball("Ball", {0, 10, 0}, Radius, Mass);
    auto& rb = Body(ball);
    rb.angularDrag = 0.0f;
    if (live) Steps(1);
    // The live body has already gained falling speed, so both cases are measured as changes from
    // here.
    const glm::vec3 v0 = rb.velocity(), w0 = rb.angularVelocity();
    rb.AddForce(force);
    rb.AddTorque(torque);
    Steps(1);
    const glm::vec3 dv = rb.velocity() - v0, dw = rb.angularVelocity() - w0;
    EXPECT_NEAR(dv.z, force.z * Dt / Mass, 1e-5f);
    EXPECT_NEAR(dv.y, -9.81f * Dt, 1e-4f);
    EXPECT_NEAR(dw.x, torque.x * Dt / inertia, 1e-5f);
    Steps(1);
    // Still compared with v0, not with the step before: a force that lingered would give 0.12 here
    // instead of 0.06.
    EXPECT_NEAR(rb.velocity().z - v0.z, force.z * Dt / Mass, 1e-5f) << "the force lasted one step only";
    engine::Destroy(ball);
    Steps(1);
  }
}

TEST_F(PhysicsTest, DragSlowsEachStepByOneOverOnePlusDragTimesDt) {
  GameObject& ball = Ball("Ball", {0, 10, 0});
  auto& rb = Body(ball);
  rb.useGravity = false;
  rb.drag = 2.0f;
  rb.SetVelocity({10, 0, 0});
  Steps(1);
  // With drag 2 and a 0.02 step the divisor is 1.04, so 10 drops to about 9.615.
  EXPECT_NEAR(rb.velocity().x, 10.0f / (1.0f + 2.0f * Dt), 1e-4f);
  rb.useGravity = true;
  rb.drag = 0.0f;
  const float vy = rb.velocity().y;
  Steps(1);
  EXPECT_NEAR(rb.velocity().y - vy, -9.81f * Dt, 1e-4f) << "gravity switched back on";
}

TEST_F(PhysicsTest, PoseWrittenBetweenStepsIsWhereTheBodyIsAtTheNextStep) {
  GameObject& ball = Ball("Ball", {0, 10, 0});
  GameObject& lift = Box("Lift", {0, 0, 0}, {1, 1, 1});
  lift.AddComponent<engine::Rigidbody>().isKinematic = true;
  Steps(10);
  const glm::vec3 v = Body(ball).velocity();
  const glm::vec3 target(5, 5, 5);
  ball.transform().SetPosition(target);
  lift.transform().SetPosition({-5, 2, 0});
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({5, 8, 5}, {0, -1, 0}, 10, Physics::AllLayers, hit))
      << "queries see it at once";
  // The ray comes down on the top of the ball: centre 5 plus radius 0.12.
  EXPECT_NEAR(hit.point.y, 5.12f, 1e-3f);
  Steps(1);
  const glm::vec3 p = ball.transform().position();
  EXPECT_NEAR(p.x, target.x, 1e-5f);
  EXPECT_NEAR(p.z, target.z, 1e-5f);
  // Gravity changes the speed first and the new speed moves the body. With v.y = -2 the ball would
  // end at 5 + (-2.1962 * 0.02), about 4.956.
  EXPECT_NEAR(p.y, target.y + (v.y - 9.81f * Dt) * Dt, 1e-3f) << "moved on from there with its speed";
  EXPECT_EQ(lift.transform().position(), glm::vec3(-5, 2, 0));
}

TEST_F(PhysicsTest, MovedBodiesPushBallsInsteadOfPassingThrough) {
  for (bool kinematic : {true, false}) {
    SCOPED_TRACE(kinematic ? "kinematic rigidbody" : "collider without rigidbody");
    GameObject& floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    // The ball rests on the floor, whose top is at y = 0, with its near side at z = 0.88. The
    // pusher's front starts at 0.5 and needs about eight steps to reach it.
    GameObject& ball = Ball("Ball", {0, 0.12f, 1.0f});
    GameObject& pusher = Box("Pusher", {0, 0.5f, 0}, {1, 1, 1});
    if (kinematic) pusher.AddComponent<engine::Rigidbody>().isKinematic = true;
    Steps(5);
    pusher.AddComponent<Mover>(glm::vec3(0, 0, 0.05f));
    for (int i = 0; i < 80; ++i) {
      Steps(1);
      const float front = pusher.transform().position().z + 0.5f;
      // The ball's centre should stay a radius ahead of the front; one pusher step of 0.05 is
      // allowed as overlap.
      ASSERT_GT(ball.transform().position().z, front + 0.12f - 0.05f) << "step " << i;
    }
    EXPECT_NEAR(pusher.transform().position().z, 80 * 0.05f, 1e-3f) << "the ball does not move the pusher";
    EXPECT_GE(Count("Ball|Pusher"), 1);
    for (GameObject* o : {&floor, &ball, &pusher}) engine::Destroy(*o);
    Steps(1);
    // Otherwise contacts from the first round would satisfy the Ball|Pusher check of the second.
    log.clear();
  }
}

TEST_F(PhysicsTest, DestroyedOrDeactivatedObjectsLeaveTheWorldAtOnce) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  Steps(1);
  // Baseline with the floor alone; later counts must return to it.
  const std::size_t bodies = world.bodyCount();
  const int bulletObjects = world.bulletObjectCount();
  RaycastHit hit;
  auto rayHitsBall = [&] { return Physics::Raycast({0, 5, -5}, {0, 0, 1}, 10, 1u << BallLayer, hit); };

  GameObject& ball = Ball("Ball", {0, 5, 0});
  // No step has run since the ball was made, so the query itself must find the new body.
  EXPECT_TRUE(rayHitsBall());
  ball.SetActive(false);
  EXPECT_FALSE(rayHitsBall());
  ball.SetActive(true);
  EXPECT_TRUE(rayHitsBall()) << "back after re-activation";

  // Destroyed just before it would land: its end-of-frame removal comes after that step.
  ball.transform().SetPosition({0, 0.5f + 0.12f + 0.01f, 0});
  engine::Destroy(ball);
  // At height 0.63 the ray passes through the ball's centre but 0.13 above the floor's top, so
  // only the ball could be hit.
  EXPECT_FALSE(Physics::Raycast({0, 0.63f, -5}, {0, 0, 1}, 10, Physics::AllLayers, hit));
  Steps(30);
  EXPECT_EQ(Count("Floor|Ball"), 0);
  EXPECT_EQ(world.bodyCount(), bodies);

  // Many short-lived balls leave nothing behind.
  for (int round = 0; round < 50; ++round) {
    std::vector<GameObject*> balls;
    for (int i = 0; i < 4; ++i) balls.push_back(&Ball("b", {i * 0.5f, 1 + round * 0.01f, 0}));
    Steps(3);
    for (GameObject* b : balls) engine::Destroy(*b);
  }
  // The last round's balls were destroyed after its final step, so one more frame is needed to
  // remove them before counting.
  Steps(1);
  EXPECT_EQ(world.bodyCount(), bodies);
  EXPECT_EQ(world.bulletObjectCount(), bulletObjects);
}

}  // namespace
