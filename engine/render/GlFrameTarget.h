#pragma once

#include "engine/core/Image.h"
#include "engine/render/GlObjects.h"

namespace engine::gl {

// The pixels of a framebuffer's colour buffer (0 and GL_BACK: the window's back buffer) as RGB
// rows from the top.
Image ReadPixels(GLuint framebuffer, GLenum buffer, int width, int height);

// Where a frame is drawn: a multisampled buffer that is resolved into a plain one. The plain one
// keeps the last frame after the window's buffers are swapped, so a capture can come at any
// time after the render step.
class FrameTarget {
 public:
  explicit FrameTarget(int samples) : samples_(samples) {}
  // (Re)creates the buffers when the size changed; false when the driver refuses them.
  bool Prepare(int width, int height);
  void BindForDrawing() const;
  // Multisampled → plain; marks that a frame exists.
  void Resolve();
  bool hasFrame() const { return hasFrame_; }
  // The plain buffer's colour, which WindowCopy puts on the window.
  GLuint colorTexture() const { return plain_.colorTexture.id(); }
  // The last resolved frame as RGB rows from the top; false before the first frame.
  bool Read(Image& out) const;
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

 private:
  struct Buffers {
    Framebuffer fbo;
    Renderbuffer color;        // multisampled
    TextureName colorTexture;  // plain
    Renderbuffer depth;
  };
  bool Make(Buffers& b, int samples, bool withDepth);

  int samples_;
  int width_ = 0;
  int height_ = 0;
  bool hasFrame_ = false;
  Buffers multi_;
  Buffers plain_;
};

}  // namespace engine::gl
