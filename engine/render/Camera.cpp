/*
 * Converts points between world, viewport (0 to 1 across the camera's rectangle) and screen
 * pixels, and builds the view and projection matrices. Viewport space is the middle step: the
 * screen conversions go through it. They rest on pixelRect(), which also gives the aspect and so
 * the width of the view. In viewport and screen points z is the distance along the view direction,
 * not a depth-buffer value.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

// An enabled camera tagged "MainCamera" wins; failing that, the first enabled one found. Null
// without an engine or an enabled camera.
Camera* Camera::main() {
  if (!Engine::TryCurrent()) return nullptr;
  Camera* first = nullptr;
  for (Camera* camera : FindObjectsOfType<Camera>()) {
    if (!camera->enabled()) continue;
    if (camera->gameObject().CompareTag("MainCamera")) return camera;
    if (!first) first = camera;
  }
  return first;
}

glm::vec4 Camera::pixelRect() const {
  // Like the screen itself, a rectangle that pokes out of it is cut to it.
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // On an 800x600 screen, a rect of (0.5, 0, 1, 1) gives (400, 0, 400, 600).
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

float Camera::aspect() const {
  const glm::vec4 r = pixelRect();
  // An empty rectangle gives 1, which avoids dividing by zero.
  return r.w > 0.0f && r.z > 0.0f ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Scale never distorts the view.
  const Transform& t = transform();
  const glm::mat4 cameraToWorld =
      glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec2 Camera::TanHalfExtents() const {
  const float tanY = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Half the view's width and height at distance 1. fieldOfView is the vertical angle: 90 degrees
  // with aspect 2 gives (2, 1).
  return {tanY * aspect(), tanY};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec3 local = glm::vec3(worldToCameraMatrix() * glm::vec4(world, 1.0f));
  const glm::vec2 ext = TanHalfExtents();
  // A point exactly in the camera's plane has no projection; keep it finite.
  const float z = std::abs(local.z) < 1e-12f ? 1e-12f : local.z;
  // With both extents 1, a local point (1, 0, 2) lands at x 0.75. The z returned is the unadjusted
  // one, so it is negative behind the camera.
  return {0.5f + 0.5f * local.x / (z * ext.x), 0.5f + 0.5f * local.y / (z * ext.y), local.z};
}

// Undoes WorldToViewportPoint(), so viewport.z must carry the distance; at 0 every point falls on
// the camera's position.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  const glm::vec2 ext = TanHalfExtents();
  const float d = viewport.z;
  const glm::vec3 local{(viewport.x * 2.0f - 1.0f) * ext.x * d, (viewport.y * 2.0f - 1.0f) * ext.y * d, d};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
  const glm::vec4 r = pixelRect();
  return {r.z > 0.0f ? (screen.x - r.x) / r.z : 0.0f, r.w > 0.0f ? (screen.y - r.y) / r.w : 0.0f, screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
  const glm::vec4 r = pixelRect();
  return {r.x + viewport.x * r.z, r.y + viewport.y * r.w, viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
  const glm::vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  // The second point only gives the direction, so one unit beyond the near plane is enough. The
  // ray starts on the near plane, and the z passed in is ignored.
  const glm::vec3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
