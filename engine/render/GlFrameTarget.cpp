/*
 * Keeps a frame in buffers apart from the window and reads finished colour back as an Image.
 * Prepare has to succeed before BindForDrawing, and Resolve has to follow the drawing, since Read
 * returns false until hasFrame_ is set. With samples_ above 0 the drawing lands in multi_ and
 * Resolve blits it into plain_; with 0 it goes straight into plain_, and Resolve only unbinds it
 * and marks the frame.
 */
#include "engine/render/GlFrameTarget.h"

#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/ImageCodec.h"

namespace engine::gl {

// Replaces all of b, so the handles' move assignment deletes the GL objects it held. The size
// comes from width_ and height_, which Prepare sets first. Framebuffer 0 is bound on return,
// whether or not the driver accepted the buffers.
bool FrameTarget::Make(Buffers& b, int samples, bool withDepth) {
  b = Buffers{MakeFramebuffer(), Renderbuffer(), TextureName(),
              withDepth ? MakeRenderbuffer() : Renderbuffer()};
  glBindFramebuffer(GL_FRAMEBUFFER, b.fbo.id());
  if (samples > 0) {
    b.color = MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, b.color.id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.color.id());
  } else {
    // A texture, so that the window copy can read it.
    b.colorTexture = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, b.colorTexture.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.colorTexture.id(), 0);
  }
  if (withDepth) {
    glBindRenderbuffer(GL_RENDERBUFFER, b.depth.id());
    // With samples at 0 this allocates ordinary single-sample storage, so one call serves both
    // kinds of buffer.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, b.depth.id());
  }
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

bool FrameTarget::Prepare(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (width == width_ && height == height_ && plain_.fbo) return true;
  width_ = width;
  height_ = height;
  // Nothing has been drawn into the new buffers yet, so Read refuses until the next Resolve.
  hasFrame_ = false;
  // Without multisampling the plain buffer is drawn into directly and needs the depth itself.
  if (samples_ > 0 && !Make(multi_, samples_, true)) {
    Log::Warning("multisampled frame buffer refused; drawing without anti-aliasing");
    // The fallback lasts: later resizes do not try multisampling again, and the plain buffer below
    // gets the depth.
    samples_ = 0;
  }
  if (samples_ == 0) multi_ = Buffers{};
  if (!Make(plain_, 0, samples_ == 0)) {
    Log::Error("cannot create the frame buffer");
    // With the handles empty and the size zero, the next call tries again even at the same size.
    plain_ = Buffers{};
    width_ = height_ = 0;
    return false;
  }
  return true;
}

void FrameTarget::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? multi_.fbo.id() : plain_.fbo.id());
}

void FrameTarget::Resolve() {
  if (samples_ > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multi_.fbo.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plain_.fbo.id());
    // Reading from a multisampled buffer needs source and destination rectangles of equal size.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  hasFrame_ = true;
}

Image ReadPixels(GLuint framebuffer, GLenum buffer, int width, int height) {
  // RGB only: blended UI leaves coverage in the alpha channel, which a picture must not carry.
  Image picture(width, height, 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadBuffer(buffer);
  // Rows in the picture are tightly packed: at width 5 an RGB row is 15 bytes, but GL's default
  // alignment of 4 would step 16 and shift the rows after the first.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  // WebGL reads an RGBA8 buffer only as RGBA.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i) std::memcpy(&picture.pixels[i * 3], &rgba[i * 4], 3);
#else
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels.data());
#endif
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL delivers the bottom row first.
  ImageCodec::FlipVertically(picture);
  return picture;
}

bool FrameTarget::Read(Image& out) const {
  out = Image();
  if (!hasFrame_) return false;
  out = ReadPixels(plain_.fbo.id(), GL_COLOR_ATTACHMENT0, width_, height_);
  return true;
}

}  // namespace engine::gl
