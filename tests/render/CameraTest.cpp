/*
 * Checks the camera's conversions between world, viewport and screen, its rays, its projection
 * matrix and the choice of the main camera. The expected numbers follow from a screen of 540 x 960
 * pixels with its origin at the bottom left. Each test places cameras through MakeCamera and
 * compares the results with hand-worked values, with a round trip back to the start, or with what
 * the matrix gives. In all points the z component carries the depth along the camera's forward
 * axis.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "tests/render/SceneFixture.h"

using engine::Camera;

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class CameraTest : public SceneTest {
 protected:
  // Adds a new untagged object on each call, so earlier cameras stay in the scene until a test
  // switches them off.
  Camera& MakeCamera(glm::vec3 position, glm::vec3 euler = glm::vec3(0.0f)) {
    auto& object = Object("Main Camera");
    object.transform().SetPosition(position);
    object.transform().SetEulerAngles(euler);
    return object.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, PointStraightAheadLandsInTheMiddleOfTheCamerasRectangle) {
  struct Case {
    glm::vec4 rect;
    glm::vec3 euler;
    glm::vec2 expectedScreen;
  };
  // The middle of the rectangle in pixels is (x + w / 2) * 540 and (y + h / 2) * 960. The last
  // case gives 0.25 * 540 = 135 and 0.5 * 960 = 480; the third is inset evenly, so its middle is
  // still the screen's.
  const Case cases[] = {
      {{0, 0, 1, 1}, {0, 0, 0}, {270, 480}},
      {{0, 0, 1, 1}, {20, -35, 0}, {270, 480}},
      {{0.1f, 0.2f, 0.8f, 0.6f}, {0, 90, 0}, {270, 480}},
      {{0, 0.25f, 0.5f, 0.5f}, {-10, 0, 0}, {135, 480}},
  };
  for (const Case& c : cases) {
    Camera& camera = MakeCamera({1, 2, 3}, c.euler);
    camera.rect = c.rect;
    const glm::vec3 ahead = camera.transform().position() + camera.transform().forward() * 22.0f;
    ExpectNear(camera.WorldToScreenPoint(ahead), {c.expectedScreen, 22.0f}, 1e-3f, "straight ahead");
    ExpectNear(camera.ViewportToWorldPoint({0.5f, 0.5f, 22.0f}), ahead, 1e-4f, "viewport centre");
    camera.gameObject().SetActive(false);
  }
}

TEST_F(CameraTest, RightAndUpOfTheCameraAreRightAndUpOnTheScreen) {
  // Guards the handedness: +z forward, y up, x to the right, whatever way the camera turns.
  const glm::vec3 eulers[] = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}, {30, 45, 0}, {-20, -120, 10}};
  for (const glm::vec3& e : eulers) {
    Camera& camera = MakeCamera({0, 1, -10}, e);
    const engine::Transform& t = camera.transform();
    const glm::vec3 ahead = t.position() + t.forward() * 10.0f;
    // One unit sideways at depth 10 must move the point by over 5% of the view, far more than
    // rounding could, while the other axis stays at the centre.
    const glm::vec3 right = camera.WorldToViewportPoint(ahead + t.right());
    const glm::vec3 up = camera.WorldToViewportPoint(ahead + t.up());
    EXPECT_GT(right.x, 0.55f);
    EXPECT_NEAR(right.y, 0.5f, 1e-4f);
    EXPECT_GT(up.y, 0.55f);
    EXPECT_NEAR(up.x, 0.5f, 1e-4f);
    // A point behind the camera keeps its signed depth, so callers can tell it from one in front.
    EXPECT_NEAR(camera.WorldToViewportPoint(t.position() - t.forward() * 3.0f).z, -3.0f, 1e-4f) << "behind";
    camera.gameObject().SetActive(false);
  }
}

TEST_F(CameraTest, ConversionsRoundTripWithAPartialViewport) {
  Camera& camera = MakeCamera({0.5f, 1.5f, -8}, {12, -20, 0});
  camera.rect = {0.125f, 0.1f, 0.75f, 0.7f};  // pillarboxed and letterboxed at once
  camera.fieldOfView = 50.0f;
  const glm::vec4 pixels = camera.pixelRect();
  // 0.125 * 540 = 67.5 and 0.1 * 960 = 96 for the origin; 0.75 * 540 = 405 and 0.7 * 960 = 672 for
  // the size.
  ExpectNear({pixels.x, pixels.y, 0}, {67.5f, 96.0f, 0}, 1e-3f, "pixel rect origin");
  ExpectNear({pixels.z, pixels.w, 0}, {405.0f, 672.0f, 0}, 1e-3f, "pixel rect size");
  EXPECT_NEAR(camera.aspect(), 405.0f / 672.0f, 1e-6f);

  // Viewport is relative to the camera's rectangle, not to the whole screen.
  ExpectNear(camera.ViewportToScreenPoint({0, 0, 5}), {67.5f, 96.0f, 5}, 1e-3f, "viewport 0,0");
  // The far corner is origin plus size: 67.5 + 405 = 472.5 and 96 + 672 = 768.
  ExpectNear(camera.ViewportToScreenPoint({1, 1, 5}), {472.5f, 768.0f, 5}, 1e-3f, "viewport 1,1");
  // (270 - 67.5) / 405 and (432 - 96) / 672 are both 0.5.
  ExpectNear(camera.ScreenToViewportPoint({270, 432, 22}), {0.5f, 0.5f, 22}, 1e-5f, "screen to viewport");

  // The screen's own corners lie outside the camera's rectangle, so the conversions must
  // extrapolate there and not clamp.
  const glm::vec3 screenPoints[] = {
      {0, 0, 22}, {270, 480, 22}, {540, 960, 1}, {100, 700, 0.5f}, {400, 150, 80}};
  for (const glm::vec3& s : screenPoints) {
    const glm::vec3 world = camera.ScreenToWorldPoint(s);
    // Float error grows with distance, so the tolerance does too: 0.002 up to depth 1, 0.16 at
    // depth 80.
    ExpectNear(camera.WorldToScreenPoint(world), s, 2e-3f * std::max(1.0f, s.z), "screen → world → screen");
    const glm::vec3 viewport = camera.ScreenToViewportPoint(s);
    ExpectNear(camera.ViewportToScreenPoint(viewport), s, 1e-3f, "screen → viewport → screen");
    ExpectNear(camera.WorldToViewportPoint(camera.ViewportToWorldPoint(viewport)), viewport, 1e-4f,
               "viewport → world → viewport");
    // The depth is the distance along forward, not the distance from the camera.
    EXPECT_NEAR(glm::dot(world - camera.transform().position(), camera.transform().forward()), s.z, 1e-3f);
  }
}

TEST_F(CameraTest, FieldOfViewGivesTheWorldSizeSeenAtADepth) {
  Camera& camera = MakeCamera({0, 0, 0});
  camera.fieldOfView = 90.0f;  // tan 45° = 1: at depth d the view is 2d tall
  const float depth = 22.0f;
  const glm::vec3 bottom = camera.ViewportToWorldPoint({0.5f, 0, depth}),
                  top = camera.ViewportToWorldPoint({0.5f, 1, depth});
  const glm::vec3 left = camera.ViewportToWorldPoint({0, 0.5f, depth}),
                  right = camera.ViewportToWorldPoint({1, 0.5f, depth});
  // 2 * 22 * tan 45° = 44 units from bottom to top. The field of view is the vertical one; the
  // width follows from the aspect, 44 * 540 / 960 = 24.75.
  EXPECT_NEAR(glm::distance(bottom, top), 2.0f * depth, 1e-3f);
  EXPECT_NEAR(glm::distance(left, right), 2.0f * depth * 540.0f / 960.0f, 1e-3f);

  camera.fieldOfView = 60.0f;
  // Half of 60° is 30°, so the height is 44 * 0.577, about 25.4.
  const float height = 2.0f * depth * std::tan(glm::radians(30.0f));
  EXPECT_NEAR(glm::distance(camera.ViewportToWorldPoint({0.5f, 0, depth}),
                            camera.ViewportToWorldPoint({0.5f, 1, depth})),
              height, 1e-3f);
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  Camera& camera = MakeCamera({0, 2, -10}, {15, 10, 0});
  camera.rect = {0, 0.1f, 1, 0.8f};
  const glm::vec3 eye = camera.transform().position(), forward = camera.transform().forward();

  const engine::Ray centre = camera.ScreenPointToRay({270, 480, 0});
  ExpectNear(centre.direction, forward, 1e-5f, "centre ray looks forward");

  // The rectangle covers y from 96 to 864, so the first two points are its opposite corners and
  // the third lies inside.
  const glm::vec3 points[] = {{0, 96, 0}, {540, 864, 0}, {37, 512, 0}};
  for (const glm::vec3& p : points) {
    const engine::Ray ray = camera.ScreenPointToRay(p);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // Measured along forward, since off-centre rays start farther from the eye than the near
    // distance.
    EXPECT_NEAR(glm::dot(ray.origin - eye, forward), camera.nearClipPlane, 1e-4f);
    // A second point under the same pixel, at depth 30, must lie on the ray.
    const glm::vec3 far = camera.ScreenToWorldPoint({p.x, p.y, 30.0f});
    ExpectNear(glm::normalize(far - ray.origin), ray.direction, 1e-4f, "through the point");
  }
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithTheConversions) {
  // What GL draws must be where the shot maths aims.
  Camera& camera = MakeCamera({1, 3, -7}, {25, -15, 0});
  camera.rect = {0.2f, 0, 0.6f, 1};
  camera.fieldOfView = 45.0f;
  const glm::vec3 worlds[] = {{0, 0, 5}, {2, 1, 12}, {-3, 4, 30}};
  for (const glm::vec3& w : worlds) {
    const glm::vec4 clip = camera.viewProjectionMatrix() * glm::vec4(w, 1.0f);
    // Dividing by w gives coordinates from -1 to 1; halving and adding 0.5 turns them into
    // viewport units, so 0 becomes 0.5.
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    const glm::vec3 viewport = camera.WorldToViewportPoint(w);
    EXPECT_NEAR(ndc.x * 0.5f + 0.5f, viewport.x, 1e-4f);
    EXPECT_NEAR(ndc.y * 0.5f + 0.5f, viewport.y, 1e-4f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
  // Nearer points get smaller depth values, so the depth test keeps the nearer surface.
  const glm::vec3 eye = camera.transform().position(), f = camera.transform().forward();
  const glm::vec4 nearClip = camera.viewProjectionMatrix() * glm::vec4(eye + f * 2.0f, 1.0f);
  const glm::vec4 farClip = camera.viewProjectionMatrix() * glm::vec4(eye + f * 20.0f, 1.0f);
  EXPECT_LT(nearClip.z / nearClip.w, farClip.z / farClip.w);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCameraElseTheFirstEnabled) {
  // The steps build on one another: no camera, then the first made, then the tagged one. It is
  // then ruled out by disabling its component, and the first by deactivating its object.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& first = MakeCamera({0, 0, 0});
  Camera& tagged = MakeCamera({0, 0, 0});
  EXPECT_EQ(Camera::main(), &first);
  tagged.gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &first);
  first.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
