#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {

// A rectangle in some local space: for a RectTransform the pivot is at the origin.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  bool Contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

// 2-D affine maps as 3x3 matrices (column vectors, last row 0 0 1).
inline glm::mat3 Translate2(glm::vec2 t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1.0f);
  return m;
}
inline glm::mat3 Scale2(glm::vec2 s) {
  glm::mat3 m(1.0f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  return m;
}
inline glm::mat3 Rotate2(float radians) {
  glm::mat3 m(1.0f);
  const float c = glm::cos(radians), s = glm::sin(radians);
  m[0][0] = c;
  m[0][1] = s;
  m[1][0] = -s;
  m[1][1] = c;
  return m;
}
inline glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); }

// Corners in the order the draw list uses: bottom-left, top-left, top-right, bottom-right.
inline std::array<glm::vec2, 4> Corners(const glm::mat3& world, glm::vec2 lo, glm::vec2 hi) {
  return {Apply(world, lo), Apply(world, {lo.x, hi.y}), Apply(world, hi), Apply(world, {hi.x, lo.y})};
}

// Axis-aligned box (x0, y0, x1, y1) around four points.
inline glm::vec4 BoundsOf(const std::array<glm::vec2, 4>& c) {
  glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  return {lo.x, lo.y, hi.x, hi.y};
}

// The scissor of a scroll view's viewport, in screen pixels; inactive means nothing is clipped.
struct UiClip {
  bool active = false;
  glm::vec4 box{0.0f};  // x0, y0, x1, y1

  bool Contains(glm::vec2 p) const {
    return !active || (p.x >= box.x && p.y >= box.y && p.x <= box.z && p.y <= box.w);
  }
  bool Overlaps(const glm::vec4& b) const {
    return !active || (b.z >= box.x && b.x <= box.z && b.w >= box.y && b.y <= box.w);
  }
  UiClip Intersect(const glm::vec4& b) const {
    if (!active) return {true, b};
    glm::vec4 r{glm::max(box.x, b.x), glm::max(box.y, b.y), glm::min(box.z, b.z), glm::min(box.w, b.w)};
    r.z = glm::max(r.z, r.x);
    r.w = glm::max(r.w, r.y);
    return {true, r};
  }
  // As UiQuad::clip wants it: x, y, width, height, or width -1 for none.
  glm::vec4 AsQuadClip() const {
    return active ? glm::vec4(box.x, box.y, box.z - box.x, box.w - box.y) : glm::vec4(0, 0, -1, -1);
  }
};

}  // namespace engine
