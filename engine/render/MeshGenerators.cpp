#include "engine/render/MeshGenerators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr float TwoPi = glm::two_pi<float>();

struct Builder {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
  }
  // Corners counter-clockwise seen from the front.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A (columns+1) x (rows+1) grid laid out row by row from `first`, columns turning from +x
  // towards -z and rows going up (a wall seen from outside).
  void Grid(std::uint32_t first, int columns, int rows) {
    const std::uint32_t stride = static_cast<std::uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const std::uint32_t a = first + r * stride + c;
        Quad(a, a + 1, a + stride + 1, a + stride);
      }
  }
  MeshPtr Build() { return std::make_shared<Mesh>(std::move(vertices), std::move(indices)); }
};

}  // namespace

MeshPtr MakeSphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float phi = glm::pi<float>() * (1.0f - v);  // from the bottom pole up
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      const float theta = TwoPi * u;
      const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta)};
      b.Add(n * radius, n, {u, v});
    }
  }
  // Around the poles one triangle per segment; the other would have no area.
  const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = r * stride + s, up = a + stride;
      if (r > 0) b.Triangle(a, a + 1, up + 1);
      if (r < rings - 1) b.Triangle(a, up + 1, up);
    }
  return b.Build();
}

MeshPtr MakeSphereWithDetailLevels(float radius, int segments, int rings) {
  MeshPtr sphere = MakeSphere(radius, segments, rings);
  // A polygon of n sides lies inside its circle by r (1 - cos(pi / n)) at most; each level is
  // used up to the radius on screen at which that gap is half a pixel.
  for (const int n : {24, 16, 12, 8}) {
    if (n >= segments) continue;
    const float gap = 1.0f - std::cos(glm::pi<float>() / static_cast<float>(n));
    sphere->coarser.push_back({MakeSphere(radius, n, std::max(n * rings / segments, 2)), 0.5f / gap});
  }
  return sphere;
}

MeshPtr MakeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  Builder b;
  for (int i = 0; i <= majorSegments; ++i) {
    const float u = static_cast<float>(i) / majorSegments;
    const float theta = TwoPi * u;
    const glm::vec3 outward{std::cos(theta), 0.0f, -std::sin(theta)};
    for (int j = 0; j <= minorSegments; ++j) {
      const float v = static_cast<float>(j) / minorSegments;
      const float phi = TwoPi * v;
      const glm::vec3 n = outward * std::cos(phi) + glm::vec3(0, 1, 0) * std::sin(phi);
      b.Add(outward * majorRadius + n * minorRadius, n, {u, v});
    }
  }
  // Rows run around the ring; within a row the tube's cross-section turns upwards from outside.
  const std::uint32_t stride = static_cast<std::uint32_t>(minorSegments + 1);
  for (int i = 0; i < majorSegments; ++i)
    for (int j = 0; j < minorSegments; ++j) {
      const std::uint32_t a = i * stride + j;
      b.Quad(a, a + stride, a + stride + 1, a + 1);
    }
  return b.Build();
}

MeshPtr MakeBox(const glm::vec3& size) {
  Builder b;
  const glm::vec3 h = size * 0.5f;
  struct Face {
    glm::vec3 n, right, up;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    auto corner = [&](float sx, float sy) { return (f.n + f.right * sx + f.up * sy) * h; };
    const std::uint32_t a = b.Add(corner(-1, -1), f.n, {0, 0});
    const std::uint32_t c = b.Add(corner(1, -1), f.n, {1, 0});
    const std::uint32_t d = b.Add(corner(1, 1), f.n, {1, 1});
    const std::uint32_t e = b.Add(corner(-1, 1), f.n, {0, 1});
    b.Quad(a, c, d, e);
  }
  return b.Build();
}

MeshPtr MakePlane(float width, float depth, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  Builder b;
  // Rows go from -z to +z, columns from -x to +x; with y up these wind counter-clockwise from above.
  for (int r = 0; r <= subdivisions; ++r)
    for (int c = 0; c <= subdivisions; ++c) {
      const float u = static_cast<float>(c) / subdivisions, v = static_cast<float>(r) / subdivisions;
      b.Add({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
    }
  const std::uint32_t stride = static_cast<std::uint32_t>(subdivisions + 1);
  for (int r = 0; r < subdivisions; ++r)
    for (int c = 0; c < subdivisions; ++c) {
      const std::uint32_t a = r * stride + c;
      b.Quad(a, a + stride, a + stride + 1, a + 1);
    }
  return b.Build();
}

MeshPtr MakeCylinder(float radius, float height, int segments, bool caps) {
  segments = std::max(segments, 3);
  Builder b;
  const float h = height * 0.5f;
  for (int row = 0; row <= 1; ++row)
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments, theta = TwoPi * u;
      const glm::vec3 n{std::cos(theta), 0.0f, -std::sin(theta)};
      b.Add(n * radius + glm::vec3(0, row ? h : -h, 0), n, {u, static_cast<float>(row)});
    }
  b.Grid(0, segments, 1);
  if (caps) {
    for (int top = 0; top <= 1; ++top) {
      const glm::vec3 n{0, top ? 1.0f : -1.0f, 0};
      const std::uint32_t centre = b.Add(n * h, n, {0.5f, 0.5f});
      const std::uint32_t first = static_cast<std::uint32_t>(b.vertices.size());
      for (int s = 0; s < segments; ++s) {
        const float theta = TwoPi * s / segments;
        const glm::vec2 c{std::cos(theta), -std::sin(theta)};
        b.Add(glm::vec3(c.x * radius, n.y * h, c.y * radius), n, {0.5f + 0.5f * c.x, 0.5f - 0.5f * c.y});
      }
      for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = first + s, next = first + (s + 1) % segments;
        if (top)
          b.Triangle(centre, a, next);
        else
          b.Triangle(centre, next, a);
      }
    }
  }
  return b.Build();
}

namespace {

// One straight string between two knots as a thin tube.
void AddString(Builder& b, const glm::vec3& from, const glm::vec3& to, float thickness, int sides, float v0,
               float v1) {
  const glm::vec3 axis = glm::normalize(to - from);
  // Any direction across the string will do; pick one away from the axis.
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 side1 = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 side2 = glm::cross(side1, axis);
  const float r = thickness * 0.5f;
  const std::uint32_t first = static_cast<std::uint32_t>(b.vertices.size());
  for (int end = 0; end <= 1; ++end)
    for (int s = 0; s <= sides; ++s) {
      const float a = TwoPi * s / sides;
      const glm::vec3 n = side1 * std::cos(a) + side2 * std::sin(a);
      b.Add((end ? to : from) + n * r, n, {static_cast<float>(s) / sides, end ? v1 : v0});
    }
  const std::uint32_t stride = static_cast<std::uint32_t>(sides + 1);
  for (int s = 0; s < sides; ++s) {
    const std::uint32_t a = first + s;
    b.Quad(a, a + stride, a + stride + 1, a + 1);
  }
}

}  // namespace

MeshPtr MakeNet(const NetShape& shape) {
  const int strands = std::max(shape.strands, 3);
  const int rings = std::max(shape.rings, 1);
  const int sides = std::max(shape.sides, 3);
  // A real net pulls in quickly under the ring and then hangs nearly straight.
  auto knot = [&](int row, int column) {
    const float t = static_cast<float>(row) / rings;
    const float pull = 1.0f - (1.0f - t) * (1.0f - t);
    const float radius = shape.topRadius + (shape.bottomRadius - shape.topRadius) * pull;
    // Each row of knots sits half a mesh over from the one above: that makes the diamonds.
    const float theta = TwoPi * (static_cast<float>(column) + 0.5f * row) / strands;
    return glm::vec3(radius * std::cos(theta), -shape.height * t, -radius * std::sin(theta));
  };
  Builder b;
  for (int row = 0; row < rings; ++row) {
    const float v0 = static_cast<float>(row) / rings, v1 = static_cast<float>(row + 1) / rings;
    for (int column = 0; column < strands; ++column) {
      const glm::vec3 from = knot(row, column);
      // Down-left and down-right to the two knots of the next row on either side.
      AddString(b, from, knot(row + 1, column), shape.thickness, sides, v0, v1);
      AddString(b, from, knot(row + 1, column - 1), shape.thickness, sides, v0, v1);
    }
  }
  return b.Build();
}

}  // namespace engine
