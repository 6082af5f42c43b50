#pragma once

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

// Built-in shapes, centred on the origin, outward normals, uv 0..1.

// Latitude/longitude sphere; uv.x runs once around, uv.y from the bottom pole to the top.
MeshPtr MakeSphere(float radius = 0.5f, int segments = 32, int rings = 16);
// The same with coarser spheres for smaller sizes on screen (see Mesh::coarser), each used while
// its outline stays within half a pixel of a true circle.
MeshPtr MakeSphereWithDetailLevels(float radius = 0.5f, int segments = 32, int rings = 16);
// Ring lying flat in the xz plane (hole along y), like a hoop.
MeshPtr MakeTorus(float majorRadius = 0.5f, float minorRadius = 0.05f, int majorSegments = 48,
                  int minorSegments = 12);
MeshPtr MakeBox(const glm::vec3& size = glm::vec3(1.0f));
// Flat in the xz plane, facing +y; subdivisions per side keep lighting smooth on big floors.
MeshPtr MakePlane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
// Upright along y; caps close the ends.
MeshPtr MakeCylinder(float radius = 0.5f, float height = 1.0f, int segments = 32, bool caps = true);

// A hoop net: strings that hang from the ring and cross diagonally into diamonds, on a tapered
// open cylinder whose top is at y = 0 and bottom at y = -height.
struct NetShape {
  float topRadius = 0.45f;
  float bottomRadius = 0.28f;
  float height = 0.45f;
  int strands = 12;          // strings hanging from the ring
  int rings = 5;             // rows of knots below the ring
  float thickness = 0.012f;  // string width
  int sides = 4;             // faces around each string
};
MeshPtr MakeNet(const NetShape& shape = {});

}  // namespace engine
