/*
 * Copies a finished frame's colour texture to the default framebuffer. Init must have succeeded
 * before Draw, which first turns off scissor, depth, blend and cull state, since each could drop
 * or alter pixels of the copy.
 */
#include "engine/render/GlWindowCopy.h"

#include "engine/render/GlFrameTarget.h"
#include "engine/render/GlProgram.h"
#include "engine/render/ShaderSources.h"

namespace engine::gl {

bool WindowCopy::Init(std::string& error) {
  program_ = BuildProgram(shaders::CopyVertex, shaders::CopyFragment, error);
  if (!program_) return false;
  glUseProgram(program_.id());
  glUniform1i(glGetUniformLocation(program_.id(), "uFrame"), 0);
  glUseProgram(0);
  vao_ = MakeVertexArray();
  return true;
}

void WindowCopy::Draw(const FrameTarget& frame) const {
  if (!frame.hasFrame()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, frame.width(), frame.height());
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_.id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame.colorTexture());
  // Core profiles refuse to draw without a bound vertex array, even when the shader reads no
  // attributes.
  glBindVertexArray(vao_.id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine::gl
