/*
 * Bind finds or builds the vertex array for a mesh, uploads the data when the version differs and
 * leaves the array bound for the draw. The mesh carries its own key in gpuId, and Sweep drops the
 * entries of dead meshes, which deletes their GL objects.
 */
#include "engine/render/GlMeshCache.h"

#include <cstddef>

namespace engine::gl {

const MeshCache::GpuMesh* MeshCache::Bind(const MeshPtr& mesh) {
  if (!mesh || mesh->indices().empty() || mesh->vertices().empty()) return nullptr;
  auto found = entries_.find(mesh->gpuId);
  // GL can reuse a deleted name and a new mesh can sit at an old address, so the pointer must
  // match and the owner must still live.
  if (found == entries_.end() || found->second.raw != mesh.get() || found->second.owner.expired()) {
    GpuMesh gpu;
    gpu.owner = mesh;
    gpu.raw = mesh.get();
    gpu.vao = MakeVertexArray();
    gpu.vertices = MakeBuffer();
    gpu.indices = MakeBuffer();
    glBindVertexArray(gpu.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.id());
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    const GLuint id = gpu.vao.id();
    mesh->gpuId = id;
    // Marks the data as not yet uploaded, so the version check below fills the buffers.
    mesh->gpuVersion = ~0ull;
    found = entries_.emplace(id, std::move(gpu)).first;
  }
  GpuMesh& gpu = found->second;
  glBindVertexArray(gpu.vao.id());
  if (mesh->gpuVersion != mesh->version()) {
    // The array buffer binding is not part of the vertex array and is set again; the index
    // buffer's is, and came back with it.
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(Vertex)),
                 mesh->vertices().data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(mesh->indices().size());
    mesh->gpuVersion = mesh->version();
  }
  return &gpu;
}

void MeshCache::Sweep() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace engine::gl
