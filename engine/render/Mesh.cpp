/*
 * Replaces a mesh's data, refits its bounds and moves the version on.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::SetData(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // Starting from a real vertex keeps the origin from stretching the bounds; an empty mesh gets
  // zero bounds.
  boundsMin_ = boundsMax_ = vertices_.empty() ? glm::vec3(0.0f) : vertices_.front().position;
  for (const Vertex& v : vertices_) {
    boundsMin_ = glm::min(boundsMin_, v.position);
    boundsMax_ = glm::max(boundsMax_, v.position);
  }
  ++version_;
}

}  // namespace engine
