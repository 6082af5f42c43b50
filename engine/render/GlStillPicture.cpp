/*
 * Keeps one frame's colour pixels in a texture, with a by-value description of what they show.
 * Take blits them out of the framebuffer bound for drawing, and CopyInto blits them back into
 * whichever one is bound later. The comparison decides whether the stored pixels still match a
 * request. CopyInto does not check for a picture itself, so Shows must have returned true first.
 */
#include "engine/render/GlStillPicture.h"

namespace engine::gl {
namespace {

// Textures are compared by handle; a repaint of the same one is caught by textureVersion in the
// item comparison.
bool SameLook(const Material& a, const Material& b) {
  return a.color == b.color && a.texture == b.texture && a.transparent == b.transparent && a.unlit == b.unlit &&
         a.emission == b.emission && a.specular == b.specular && a.shininess == b.shininess && a.rim == b.rim &&
         a.doubleSided == b.doubleSided;
}

bool SameLight(const LightingSettings& a, const LightingSettings& b) {
  // The shadow's settings do not matter: shadows are drawn over the picture.
  return a.direction == b.direction && a.color == b.color && a.intensity == b.intensity &&
         a.ambientColor == b.ambientColor;
}

}  // namespace

bool StillPicture::Content::operator==(const Content& o) const {
  // The item counts must match before the loop indexes both lists. Order counts too: the same
  // items rearranged compare unequal.
  if (framebuffer != o.framebuffer || viewport != o.viewport || viewProjection != o.viewProjection ||
      eye != o.eye || clearColor != o.clearColor || !SameLight(lighting, o.lighting) || items.size() != o.items.size())
    return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& a = items[i];
    const Item& b = o.items[i];
    if (a.mesh != b.mesh || a.meshVersion != b.meshVersion || a.textureVersion != b.textureVersion ||
        a.model != b.model || !SameLook(a.material, b.material))
      return false;
  }
  return true;
}

bool StillPicture::Take(Content content, glm::ivec4 r) {
  // Cleared first, so every early return leaves Shows false.
  made_ = false;
  const glm::ivec2 size = content.framebuffer;
  if (size.x <= 0 || size.y <= 0) return false;
  GLint frame = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frame);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  // Storage is rebuilt only when the size changes; retaking at the same size reuses it.
  if (!fbo_ || size != size_) {
    fbo_ = MakeFramebuffer();
    color_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, color_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_.id());
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.id(), 0);
    size_ = size;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_.id());
  const bool ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(frame));
    // The window's framebuffer, 0, has no colour attachments, so its back buffer is named instead.
    glReadBuffer(frame == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    // r holds x, y, width, height, while the blit wants corners: (10, 20, 300, 200) becomes (10,
    // 20) to (310, 220).
    glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  // Restored before the result is checked, so a failure also leaves the caller's bindings intact.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(frame));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  if (!ok) {
    Release();
    return false;
  }
  shown_ = std::move(content);
  made_ = true;
  return true;
}

void StillPicture::CopyInto(glm::ivec4 r) const {
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.id());
  glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

// Emptying shown_ and lastAsked drops the mesh handles they hold; the reset fbo_ makes the next
// Take rebuild its storage.
void StillPicture::Release() {
  made_ = false;
  shown_ = Content{};
  lastAsked = Content{};
  color_.Reset();
  fbo_.Reset();
  size_ = {0, 0};
}

}  // namespace engine::gl
