/*
 * Builds each generated mesh with small known parameters and checks its geometry without drawing
 * anything. One test runs a table of shapes through the same checks on counts, index range,
 * normals, texture coordinates and winding. Two others measure vertices and bounds against the
 * sizes asked for, allowing a small tolerance where curves bring rounding. The last fills an empty
 * mesh by hand and watches its version and bounds.
 */
#include "engine/render/MeshGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using engine::MeshPtr;

struct Generated {
  std::string name;
  MeshPtr mesh;
  std::size_t vertices;  // 0: not checked
  std::size_t indices;
};

// The expected counts are written as products, so a failure shows which factor is off. The sphere
// has 25 * 13 vertices because the seam column and both pole rows are stored in full. Its indices
// use 11 rows rather than 12, as each pole row gives one triangle per segment instead of two: 24 *
// 10 * 6 + 2 * 24 * 3 = 24 * 11 * 6.
std::vector<Generated> AllShapes() {
  engine::NetShape net;
  net.strands = 10;
  net.rings = 4;
  net.sides = 4;
  return {
      {"sphere", engine::MakeSphere(0.5f, 24, 12), 25 * 13, 24 * 11 * 6},
      {"sphere, coarsest level", engine::MakeSphereWithDetailLevels(0.5f, 24, 12)->coarser.back().mesh, 9 * 5,
       8 * 3 * 6},
      {"torus", engine::MakeTorus(0.5f, 0.05f, 32, 8), 33 * 9, 32 * 8 * 6},
      {"box", engine::MakeBox({1, 2, 3}), 24, 36},
      {"plane", engine::MakePlane(10, 20, 4), 25, 4 * 4 * 6},
      {"cylinder", engine::MakeCylinder(0.5f, 2.0f, 16, true), 2 * 17 + 2 * 17, 16 * 6 + 2 * 16 * 3},
      // Two strings down from every knot, each a tube of `sides` faces.
      {"net", engine::MakeNet(net), 10 * 4 * 2 * 2 * 5, 10 * 4 * 2 * 4 * 6},
  };
}

TEST(MeshGenerators, TrianglesAreWellFormedAndFaceOutwards) {
  for (const Generated& g : AllShapes()) {
    SCOPED_TRACE(g.name);
    const auto& v = g.mesh->vertices();
    const auto& idx = g.mesh->indices();
    EXPECT_EQ(v.size(), g.vertices);
    EXPECT_EQ(idx.size(), g.indices);
    // Must stop the test here, since the loop below reads indices in threes up to i + 2.
    ASSERT_EQ(idx.size() % 3, 0u);
    for (const engine::Vertex& vertex : v) {
      ASSERT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
      ASSERT_GE(vertex.uv.x, 0.0f);
      ASSERT_LE(vertex.uv.x, 1.0f);
      ASSERT_GE(vertex.uv.y, 0.0f);
      ASSERT_LE(vertex.uv.y, 1.0f);
    }
    // Triangles without area are counted apart, because their cross product is near zero and would
    // fail the winding check with a misleading message.
    int degenerate = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      ASSERT_LT(idx[i], v.size());
      ASSERT_LT(idx[i + 1], v.size());
      ASSERT_LT(idx[i + 2], v.size());
      const glm::vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
      const glm::vec3 face = glm::cross(b - a, c - a);
      if (glm::length(face) < 1e-9f) {
        ++degenerate;
        continue;
      }
      // The renderer culls by winding: a face wound against its normals would vanish.
      const glm::vec3 n = v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal;
      ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3;
    }
    EXPECT_EQ(degenerate, 0);
  }
}

TEST(MeshGenerators, ShapesHaveTheirSize) {
  const MeshPtr sphere = engine::MakeSphere(0.75f, 20, 10);
  for (const engine::Vertex& v : sphere->vertices()) {
    ASSERT_NEAR(glm::length(v.position), 0.75f, 1e-5f);
    ASSERT_NEAR(glm::dot(v.normal, glm::normalize(v.position)), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(sphere->boundsMax().y, 0.75f, 1e-5f);
  EXPECT_NEAR(sphere->boundsMin().x, -0.75f, 1e-2f);

  const MeshPtr torus = engine::MakeTorus(0.45f, 0.03f, 40, 8);
  for (const engine::Vertex& v : torus->vertices()) {
    const glm::vec2 flat(v.position.x, v.position.z);
    // Distance from the circle in the middle of the tube. A vertex on the outer rim has a flat
    // length of 0.48 and y of 0, which gives 0.03.
    const float fromTube = glm::length(glm::vec2(glm::length(flat) - 0.45f, v.position.y));
    ASSERT_NEAR(fromTube, 0.03f, 1e-5f);
  }
  EXPECT_NEAR(torus->boundsMax().y, 0.03f, 1e-5f);  // lies flat like a hoop

  const MeshPtr box = engine::MakeBox({1, 2, 3});
  // Exact comparison works here, as halves of small whole numbers have no rounding in a float.
  EXPECT_EQ(box->boundsMin(), glm::vec3(-0.5f, -1.0f, -1.5f));
  EXPECT_EQ(box->boundsMax(), glm::vec3(0.5f, 1.0f, 1.5f));

  const MeshPtr plane = engine::MakePlane(10, 20, 3);
  EXPECT_EQ(plane->boundsMin(), glm::vec3(-5, 0, -10));
  EXPECT_EQ(plane->boundsMax(), glm::vec3(5, 0, 10));
  for (const engine::Vertex& v : plane->vertices()) ASSERT_EQ(v.normal, glm::vec3(0, 1, 0));

  // Built without caps, so that no vertex at the centre of an end breaks the radius check.
  const MeshPtr cylinder = engine::MakeCylinder(0.4f, 2.0f, 12, false);
  for (const engine::Vertex& v : cylinder->vertices())
    ASSERT_NEAR(glm::length(glm::vec2(v.position.x, v.position.z)), 0.4f, 1e-5f);
  EXPECT_NEAR(cylinder->boundsMax().y, 1.0f, 1e-6f);
}

TEST(MeshGenerators, NetHangsFromTheRingAndTapers) {
  engine::NetShape shape;
  shape.topRadius = 0.45f;
  shape.bottomRadius = 0.25f;
  shape.height = 0.5f;
  shape.thickness = 0.01f;
  const MeshPtr net = engine::MakeNet(shape);
  // The strings are tubes, so their surface may pass the nominal outline by a little.
  const float slack = shape.thickness;
  EXPECT_NEAR(net->boundsMax().y, 0.0f, slack);
  EXPECT_NEAR(net->boundsMin().y, -0.5f, slack);
  EXPECT_NEAR(net->boundsMax().x, 0.45f, slack);
  // Radius shrinks from the top of the net to the bottom: strings near the bottom stay inside it.
  for (const engine::Vertex& v : net->vertices()) {
    const float r = glm::length(glm::vec2(v.position.x, v.position.z));
    ASSERT_LE(r, 0.45f + slack);
    // Picks the vertices below y = -0.49, where the radius must be between 0.23 and 0.27.
    if (v.position.y < -0.5f + slack) {
      ASSERT_NEAR(r, 0.25f, 2 * slack);
    }
  }
  // A finer net has more strings.
  shape.strands = 16;
  shape.rings = 8;
  EXPECT_GT(engine::MakeNet(shape)->indices().size(), net->indices().size());
}

TEST(MeshGenerators, SetDataMovesTheVersionForTheRenderersCache) {
  engine::Mesh mesh;
  const auto before = mesh.version();
  // The largest x comes from the second vertex and the largest y from the third, so the bounds
  // must cover all the new data.
  mesh.SetData({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, {0, 1, 2});
  EXPECT_NE(mesh.version(), before);
  EXPECT_EQ(mesh.boundsMax(), glm::vec3(1, 1, 0));
}

}  // namespace
