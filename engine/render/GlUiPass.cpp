/*
 * Turns a UI draw list into blended, scissored triangle draws in the currently bound framebuffer.
 * Init builds the program and records the vertex layout in the vertex array, and has to succeed
 * before Draw. Draw has the batcher regroup the list, uploads the vertices in one go, then walks
 * the batches in order, resolving each texture just before its draw call.
 */
#include "engine/render/GlUiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/GlProgram.h"
#include "engine/render/ShaderSources.h"

namespace engine::gl {

bool UiPass::Init(std::string& error) {
  program_ = BuildProgram(shaders::UiVertex, shaders::UiFragment, error);
  if (!program_) return false;
  screenSizeLocation_ = glGetUniformLocation(program_.id(), "uScreenSize");
  glUseProgram(program_.id());
  // glUniform1i writes to the program in use, so this follows glUseProgram; 0 matches the
  // GL_TEXTURE0 unit that Draw selects.
  glUniform1i(glGetUniformLocation(program_.id(), "uTexture"), 0);
  vao_ = MakeVertexArray();
  vertices_ = MakeBuffer();
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  // The vertex array remembers the index buffer binding, so this must come before it is unbound.
  indices_.BindFor(256);
  glBindVertexArray(0);
  return true;
}

void UiPass::Draw(const UiDrawList& list, glm::vec2 screenSize, glm::ivec2 framebufferSize,
                  TextureCache& textures) {
  batcher_.Build(list);
  // Also keeps the divisions by screenSize below from dividing by zero.
  if (batcher_.batches().empty() || screenSize.x <= 0 || screenSize.y <= 0) return;

  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
  const auto& verts = batcher_.vertices();
  // A fresh store each frame lets the driver keep drawing last frame's copy meanwhile.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(),
               GL_STREAM_DRAW);
  indices_.BindFor(batcher_.quadCount());

  glViewport(0, 0, framebufferSize.x, framebufferSize.y);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends over the scene; alpha accumulates coverage (captures drop it anyway).
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniform2f(screenSizeLocation_, screenSize.x, screenSize.y);
  glActiveTexture(GL_TEXTURE0);

  const float sx = framebufferSize.x / screenSize.x, sy = framebufferSize.y / screenSize.y;
  for (const UiBatch& batch : batcher_.batches()) {
    // A negative width means no clip; the scissor is then switched off so the previous batch's
    // rectangle does not carry over.
    if (batch.clip.z >= 0.0f) {
      // Rounded outwards so partly covered pixels stay in: at scale 1.5, x 11 and width 5 span
      // 16.5 to 24, giving x0 = 16 and x1 = 24.
      const int x0 = static_cast<int>(std::floor(batch.clip.x * sx)),
                y0 = static_cast<int>(std::floor(batch.clip.y * sy));
      const int x1 = static_cast<int>(std::ceil((batch.clip.x + batch.clip.z) * sx));
      const int y1 = static_cast<int>(std::ceil((batch.clip.y + batch.clip.w) * sy));
      glEnable(GL_SCISSOR_TEST);
      // glScissor rejects negative sizes.
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, textures.Resolve(batch.texture));
    // Six indices per quad; the last argument is a byte offset, so firstQuad 10 starts at 10 * 6 *
    // 4 = 240.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 * sizeof(std::uint32_t)));
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace engine::gl
