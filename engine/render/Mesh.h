#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

// Triangles on the CPU side. The renderer uploads them the first time it draws the mesh and
// again whenever version() has moved.
class Mesh {
 public:
  Mesh() = default;
  Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
    SetData(std::move(vertices), std::move(indices));
  }

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  void SetData(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
  std::uint64_t version() const { return version_; }

  // Local-space bounds, kept with the data (blob shadows size themselves from them).
  glm::vec3 boundsMin() const { return boundsMin_; }
  glm::vec3 boundsMax() const { return boundsMax_; }
  glm::vec3 boundsCenter() const { return (boundsMin_ + boundsMax_) * 0.5f; }

  // Coarser versions of the same shape for when it is small on the screen: each is drawn in its
  // place while the mesh's bounds span at most `screenRadius` pixels from their centre (their
  // largest half extent; the coarsest that qualifies is drawn). Empty: always drawn as it is.
  struct Detail {
    MeshPtr mesh;
    float screenRadius = 0.0f;
  };
  std::vector<Detail> coarser;

  // Renderer-owned GPU state.
  mutable std::uint32_t gpuId = 0;
  mutable std::uint64_t gpuVersion = ~0ull;

 private:
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
  std::uint64_t version_ = 0;
};


}  // namespace engine
