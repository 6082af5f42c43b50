#pragma once

#include <string>

#include "engine/render/GlObjects.h"

namespace engine::gl {

class FrameTarget;

// Puts a finished frame on the window's back buffer: one full-screen triangle that fetches the
// frame's pixels one to one. A blit would do the same on a GPU, but a software rasteriser builds
// its blit shaders at the first blit, which costs the first frame some 40 ms; this program is
// built with the others and its first draw costs what a UI quad's does.
class WindowCopy {
 public:
  bool Init(std::string& error);
  // Nothing when the target holds no frame yet.
  void Draw(const FrameTarget& frame) const;

 private:
  Program program_;
  VertexArray vao_;  // no attributes: the corners come from the vertex index
};

}  // namespace engine::gl
