/*
 * Turns a sliding span of frame samples into a dark panel with a block of figures on it. Samples
 * arrive one by one; building the draw list averages them, rasterises the text again only when it
 * is due, and sizes both quads from the text's texture. The samples' own sinceStart times drive
 * the trimming and the refresh, so no other clock is read.
 */
#include "app/FrameStatsOverlay.h"

#include <cstdio>

#include "engine/ui/TextRasterizer.h"

namespace app {
namespace {
constexpr double WindowMs = 2000.0;
constexpr double TextEveryMs = 250.0;
constexpr float Margin = 8.0f, Padding = 6.0f;

// Corners run bottom left, top left, top right, bottom right, with y growing upwards.
engine::UiQuad Quad(float x, float y, float w, float h, glm::vec4 color, engine::TexturePtr texture) {
  engine::UiQuad q;
  q.corners[0] = {x, y};
  q.corners[1] = {x, y + h};
  q.corners[2] = {x + w, y + h};
  q.corners[3] = {x + w, y};
  q.color = color;
  q.texture = std::move(texture);
  return q;
}
}  // namespace

void FrameStatsOverlay::Add(const FrameSample& sample, double budgetMs) {
  budgetMs_ = budgetMs;
  recent_.push_back(sample);
  // The newest sample always stays. With samples at 1000, 1500 and 3400 ms, the first goes (2400 >
  // 2000) and the second stays (1900).
  while (recent_.size() > 1 && recent_.back().sinceStart - recent_.front().sinceStart > WindowMs)
    recent_.pop_front();
}

const engine::UiDrawList& FrameStatsOverlay::drawList(int screenHeight) {
  list_.Clear();
  if (!visible_ || recent_.empty()) return list_;
  const FrameSample& last = recent_.back();
  if (!text_ || last.sinceStart - lastTextAt_ >= TextEveryMs) {
    lastTextAt_ = last.sinceStart;
    std::vector<double> walls;
    double cpu = 0, logic = 0, render = 0, present = 0;
    for (const FrameSample& f : recent_) {
      walls.push_back(f.wallMs);
      cpu += f.cpuMs;
      logic += f.logicMs;
      render += f.renderMs;
      present += f.presentMs;
    }
    const FrameSummary s = Summarise(walls, budgetMs_);
    const double n = static_cast<double>(walls.size());
    // n samples bound n - 1 intervals: 61 samples across 2 s give 60 / 2 = 30 fps. A lone sample
    // has no span and shows 0.
    const double span = recent_.size() > 1 ? (last.sinceStart - recent_.front().sinceStart) / 1000.0 : 0.0;
    char text[512];
    std::snprintf(text, sizeof text,
                  "frame %llu  %.1f fps  %s\n"
                  "wall ms  p50 %.1f  p95 %.1f  p99 %.1f  max %.1f\n"
                  "over %.1f ms: %zu of %zu\n"
                  "mean ms  cpu %.1f  logic %.1f  render %.1f  present %.1f\n"
                  "balls in flight %d",
                  static_cast<unsigned long long>(last.frame), span > 0 ? (n - 1) / span : 0.0,
                  last.scene.c_str(), s.p50, s.p95, s.p99, s.max, budgetMs_, s.overBudget, s.frames, cpu / n,
                  logic / n, render / n, present / n, last.ballsInFlight);
    engine::TextStyle style;
    style.pixelSize = 15;
    style.family = "DejaVu Sans Mono";
    engine::TextRaster raster = engine::TextRasterizer(fonts_).Render(text, style);
    if (raster.fill.Empty()) return list_;
    if (!text_) text_ = std::make_shared<engine::Texture>();
    text_->SetImage(std::move(raster.fill));
  }
  const float w = static_cast<float>(text_->width()), h = static_cast<float>(text_->height());
  const float top = static_cast<float>(screenHeight) - Margin;
  // The panel goes in before the text it backs. On a 1920 high screen with 90 high text, top is
  // 1912, the panel starts at 1810 and the text at 1816.
  list_.quads.push_back(Quad(Margin, top - h - 2 * Padding, w + 2 * Padding, h + 2 * Padding,
                             glm::vec4(0.0f, 0.0f, 0.0f, 0.65f), nullptr));
  list_.quads.push_back(Quad(Margin + Padding, top - h - Padding, w, h, glm::vec4(1.0f), text_));
  return list_;
}

}  // namespace app
