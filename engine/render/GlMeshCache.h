#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/GlObjects.h"
#include "engine/render/Mesh.h"

namespace engine::gl {

// Vertex arrays for the engine's Meshes: uploaded when first drawn and again when the mesh's
// version moves; released once the Mesh itself is gone.
class MeshCache {
 public:
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    const Mesh* raw = nullptr;
    VertexArray vao;
    Buffer vertices;
    Buffer indices;
    GLsizei indexCount = 0;
  };

  // Bound and ready to draw; null for a mesh with nothing to draw.
  const GpuMesh* Bind(const MeshPtr& mesh);
  void Sweep();
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<GLuint, GpuMesh> entries_;
};

}  // namespace engine::gl
