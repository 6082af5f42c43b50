#pragma once

#include <deque>

#include "app/FrameStats.h"
#include "engine/render/UiDrawList.h"

namespace engine {
class FontLibrary;
}

namespace app {

// The F3 overlay: the last two seconds of frame figures in the window's top left corner, drawn
// over the game and its UI. The text is laid out again four times a second, not every frame,
// so watching the figures does not move them.
class FrameStatsOverlay {
 public:
  explicit FrameStatsOverlay(engine::FontLibrary& fonts) : fonts_(fonts) {}

  bool visible() const { return visible_; }
  void Toggle() { visible_ = !visible_; }
  void Add(const FrameSample& sample, double budgetMs);
  // The quads to draw over the frame (empty while hidden), for a screen of that height.
  const engine::UiDrawList& drawList(int screenHeight);

 private:
  engine::FontLibrary& fonts_;
  bool visible_ = false;
  std::deque<FrameSample> recent_;
  double budgetMs_ = 33.3;
  double lastTextAt_ = -1;
  engine::TexturePtr text_;
  engine::UiDrawList list_;
};

}  // namespace app
