#include "engine/render/GlStillPicture.h"

namespace engine::gl {
namespace {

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

bool StillPicture::Begin(Content content) {
  made_ = false;
  const glm::ivec2 size = content.framebuffer;
  if (size.x <= 0 || size.y <= 0) return false;
  if (!fbo_ || size != size_) {
    fbo_ = MakeFramebuffer();
    color_ = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, color_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.id(), 0);
    size_ = size;
  }
  depth_ = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_.id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return false;
  }
  shown_ = std::move(content);
  made_ = true;
  return true;
}

void StillPicture::End() {
  // The depth was only needed while the picture was drawn; each frame draws its own.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  depth_.Reset();
}

void StillPicture::CopyInto(glm::ivec4 r) const {
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.id());
  glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

void StillPicture::Release() {
  made_ = false;
  shown_ = Content{};
  lastAsked = Content{};
  depth_.Reset();
  color_.Reset();
  fbo_.Reset();
  size_ = {0, 0};
}

}  // namespace engine::gl
