/*
 * Turns two GLSL sources into a linked program. BuildProgram passes each source to Compile, which
 * adapts it through ForThisGl, and stops at the first failure with the driver's log in error; on
 * success error keeps what the caller had in it. The shaders and the program are held in Handles,
 * so the early returns delete whatever was made.
 */
#include "engine/render/GlProgram.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {
namespace {

// The shaders are written once, for GLSL 3.30 core, in the part of it that GLSL ES 3.00 shares;
// the browser's WebGL 2 gets them with ES's version line and its default precisions instead.
std::string ForThisGl(const char* source) {
#ifdef __EMSCRIPTEN__
  // The match is exact, newline included; a source that begins in another way is passed on
  // unchanged.
  constexpr std::string_view desktop = "#version 330 core\n";
  const std::string_view text(source);
  if (text.starts_with(desktop))
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
           std::string(text.substr(desktop.size()));
#endif
  return source;
}

Shader Compile(GLenum kind, const char* source, std::string& error) {
  Shader shader(glCreateShader(kind));
  // Held in a named string because lines points into it until glShaderSource has copied the text.
  const std::string text = ForThisGl(source);
  const char* lines = text.c_str();
  glShaderSource(shader.id(), 1, &lines, nullptr);
  glCompileShader(shader.id());
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.id(), GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader.id(), GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the closing zero. When it is 0, the single zeroed char still
  // makes log.data() a valid empty string.
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
  glGetShaderInfoLog(shader.id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
  return {};
}

}  // namespace

Program BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  Shader vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return {};
  Shader fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) return {};
  Program program(glCreateProgram());
  glAttachShader(program.id(), vs.id());
  glAttachShader(program.id(), fs.id());
  glLinkProgram(program.id());
  // An attached shader outlives its deletion, so detaching lets vs and fs free theirs on return;
  // the linked program no longer needs them.
  glDetachShader(program.id(), vs.id());
  glDetachShader(program.id(), fs.id());
  GLint ok = GL_FALSE;
  glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
  if (ok) return program;
  GLint length = 0;
  glGetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
  glGetProgramInfoLog(program.id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("link: ") + log.data();
  return {};
}

}  // namespace engine::gl
