#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/GlObjects.h"

namespace engine::gl {

// An element buffer for runs of quads whose corners come four at a time (bottom left, top left,
// top right, bottom right); grown as needed, bound into whichever vertex array is bound.
class QuadIndices {
 public:
  void BindFor(std::size_t quads) {
    if (!buffer_) buffer_ = MakeBuffer();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.id());
    if (quads <= capacity_) return;
    std::size_t grown = capacity_ ? capacity_ : 256;
    while (grown < quads) grown *= 2;
    std::vector<std::uint32_t> indices;
    indices.reserve(grown * 6);
    for (std::uint32_t q = 0; q < grown; ++q) {
      const std::uint32_t a = q * 4;
      indices.insert(indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    capacity_ = grown;
  }

 private:
  Buffer buffer_;
  std::size_t capacity_ = 0;
};

}  // namespace engine::gl
