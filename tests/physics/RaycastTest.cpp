/*
 * Casts rays into small scenes and checks which collider is reported, how far away it is and which
 * way its surface faces. One fixture lines three boxes up on the z axis, and a table of cases
 * varies ray length, layer mask and trigger flag over that scene. The remaining tests cover rays
 * that must be rejected and objects hit without a physics step after they were made.
 */
#include <glm/glm.hpp>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;

class RayTest : public PhysicsTest {
 protected:
  RayTest() {
    near_ = &Box("Near", {0, 0, 5}, {1, 1, 1});        // front face at z = 4.5
    far_ = &Box("Far", {0, 0, 10}, {1, 1, 1});         // front face at z = 9.5
    zone_ = &Box("Zone", {0, 0, 2}, {1, 1, 1}, true);  // a trigger in front of both
    // Near and Zone stay on layer 0, so the mask ~1u drops both at once and leaves Far as the
    // first hit.
    far_->SetLayer(LauncherLayer);
  }
  GameObject* near_;
  GameObject* far_;
  GameObject* zone_;
};

struct RayCase {
  const char* name;
  float length;
  std::uint32_t mask;
  bool triggers;
  const char* expected;  // null: no hit
  float distance;
};

TEST_F(RayTest, HitsTheNearestColliderWithinItsLengthOnTheMaskedLayers) {
  const std::uint32_t all = Physics::AllLayers;
  const std::uint32_t notDefault = ~1u;
  const RayCase cases[] = {
      {"nearest solid", 100, all, false, "Near", 4.5f},
      {"trigger in front", 100, all, true, "Zone", 1.5f},
      {"just long enough", 4.6f, all, false, "Near", 4.5f},
      {"too short", 4.4f, all, false, nullptr, 0},
      {"near layer masked out", 100, notDefault, true, "Far", 9.5f},
      {"nothing on the mask", 100, 1u << BallLayer, true, nullptr, 0},
  };
  Steps(1);
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 2 on purpose: distances are expected in world units, 4.5 for Near
    // and not 2.25, so the result must not scale with the direction vector.
    const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 2}, c.length, c.mask, hit, c.triggers);
    ASSERT_EQ(got, c.expected != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject->name(), c.expected);
    EXPECT_EQ(&hit.collider->gameObject(), hit.gameObject);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    // The front face looks back towards the ray's origin, hence -1 for a ray going along +z.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
}

TEST_F(RayTest, RejectsRaysWithoutDirectionOrLength) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100, Physics::AllLayers, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0, Physics::AllLayers, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, -5, Physics::AllLayers, hit));
}

TEST_F(PhysicsTest, RayFindsTheColliderOfARingSphereAndABallPlacedThisFrame) {
  GameObject& ring = Ring({0, 0, 0});
  RaycastHit hit;
  // Straight down onto the sphere at angle 90 degrees, (0.45, 0, 0).
  ASSERT_TRUE(Physics::Raycast({0.45f, 1, 0}, {0, -1, 0}, 5, Physics::AllLayers, hit));
  EXPECT_EQ(hit.gameObject, &ring);
  auto* sphere = dynamic_cast<engine::SphereCollider*>(hit.collider);
  ASSERT_NE(sphere, nullptr);
  EXPECT_NEAR(sphere->center.x, 0.45f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0.042f, 1e-3f);

  // The launcher's grab test: a ball made and placed this frame, tagged "readyball".
  GameObject& ball = Ball("ball_0", {0, 0, 0});
  // The ball was made at the origin and is moved here with no Steps call after it, so the cast
  // below must see the new position.
  ball.transform().SetPosition({3, 1, 8});
  ball.SetTag("readyball");
  ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, hit));
  EXPECT_TRUE(hit.gameObject->CompareTag("readyball"));
  // The ray meets the near side of the ball: centre z 8 minus radius 0.12 gives 7.88.
  EXPECT_NEAR(hit.distance, 8 - 0.12f, 1e-3f);
}

}  // namespace
