/*
 * Ties the lifetime of GL objects to C++ values. A Make function generates a name and returns it
 * in a Handle, whose template argument selects the matching Delete function; this also makes a
 * buffer and a texture different types, though both store a GLuint. Id 0 means empty: a default or
 * moved-from Handle holds it, and Reset skips it.
 */
#pragma once

#include "engine/render/GlApi.h"

#include <utility>

namespace engine::gl {

// Owns one GL object name and deletes it with the matching call. The context must be current
// when one is destroyed; GlRenderer makes sure of that.
template <void (*Delete)(GLuint)>
class Handle {
 public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  // The source is left at 0, so the name is deleted once, by its new owner.
  Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Handle& operator=(Handle&& other) noexcept {
    // Without this test a self-move would delete the object and leave the handle empty.
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(); }

  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_) Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

inline void DeleteBuffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
inline void DeleteVertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
inline void DeleteTexture(GLuint id) {
  glDeleteTextures(1, &id);
}
inline void DeleteFramebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
inline void DeleteRenderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
// A plain wrapper is needed even here: libepoxy's entry points are function pointer variables,
// which cannot be template arguments.
inline void DeleteProgram(GLuint id) {
  glDeleteProgram(id);
}
inline void DeleteShader(GLuint id) {
  glDeleteShader(id);
}

using Buffer = Handle<DeleteBuffer>;
using VertexArray = Handle<DeleteVertexArray>;
using TextureName = Handle<DeleteTexture>;
using Framebuffer = Handle<DeleteFramebuffer>;
using Renderbuffer = Handle<DeleteRenderbuffer>;
using Program = Handle<DeleteProgram>;
using Shader = Handle<DeleteShader>;

// Generating only reserves a name; the object itself comes into being when it is first bound.
inline Buffer MakeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}
inline VertexArray MakeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}
inline TextureName MakeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return TextureName(id);
}
inline Framebuffer MakeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}
inline Renderbuffer MakeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

}  // namespace engine::gl
