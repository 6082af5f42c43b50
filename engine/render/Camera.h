#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A ray in world space; direction is unit length.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its transform's forward (+z) with y up. Screen points are
// pixels with the origin at the bottom left; viewport points are 0..1 across the camera's own
// rectangle on the screen; the z of both is the distance in front of the camera along its
// forward axis. The conversions are plain maths on Screen's size, so headless runs aim shots the
// same way the window does.
class Camera : public Component {
 public:
  enum class ClearFlags { SolidColor, DepthOnly };

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height as fractions of the screen
  glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  ClearFlags clearFlags = ClearFlags::SolidColor;
  float depth = 0.0f;               // cameras draw from low to high depth
  std::uint32_t cullingMask = ~0u;  // layers this camera draws

  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* main();

  // The camera's rectangle on the screen in pixels (x, y, width, height).
  glm::vec4 pixelRect() const;
  float aspect() const;

  glm::mat4 worldToCameraMatrix() const;  // camera space: +z forward
  glm::mat4 projectionMatrix() const;     // camera space to GL clip space
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  // From the near plane through the screen point, away from the camera.
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;

 private:
  // Half extents of the view at distance 1 in front of the camera.
  glm::vec2 TanHalfExtents() const;
};

}  // namespace engine
