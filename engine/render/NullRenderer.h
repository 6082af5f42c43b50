#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Headless runs: the frame loop keeps its render step, nothing is drawn or uploaded, and a
// capture honestly reports that there is no picture.
class NullRenderer final : public Renderer {
 public:
  void Present() override {}
  bool Capture(Image& out) override {
    out = Image();
    return false;
  }
};

}  // namespace engine
