#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/TextRasterizer.h"
#include "engine/ui/Utf8Text.h"

namespace engine {
namespace {

// Relies on TextAnchor listing its values row by row, three to a row: MiddleRight is 5, so column
// 5 % 3 = 2 (right) and row 5 / 3 = 1 (middle).
TextHAlign HorizontalOf(TextAnchor a) {
  const int column = static_cast<int>(a) % 3;
  return column == 0 ? TextHAlign::Left : column == 1 ? TextHAlign::Center : TextHAlign::Right;
}
int RowOf(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 upper, 1 middle, 2 lower

// Pixels per canvas unit to rasterise at. A text blown up by its transforms (a letter zooming in)
// is rasterised at the size it shows, in steps of a quarter octave so a zoom re-rasterises a
// dozen times rather than every frame, and never past MaxZoomPx (beyond that it is magnified:
// a letter that big is sweeping in, not being read). Shrunk or barely grown text keeps its size.
float RasterScale(const glm::mat3& world, float canvasScale, int fontSize) {
  constexpr float MaxZoomPx = 1024.0f;
  const float onScreen = std::sqrt(std::abs(world[0][0] * world[1][1] - world[0][1] * world[1][0]));
  const float zoom = onScreen / canvasScale;
  if (!(zoom > 1.05f)) return canvasScale;
  float stepped = std::exp2(std::round(std::log2(zoom) * 4.0f) / 4.0f);
  const float cap = MaxZoomPx / (static_cast<float>(std::max(fontSize, 1)) * canvasScale);
  stepped = std::clamp(stepped, 1.0f, std::max(1.0f, cap));
  return canvasScale * stepped;
}

}  // namespace

glm::ivec2 Text::pixelSize() const { return fill_ ? glm::ivec2(fill_->width(), fill_->height()) : glm::ivec2(0); }

glm::vec2 Text::drawnSize() const {
  if (!fill_) return glm::vec2(0.0f);
  return (glm::vec2(pixelSize()) - 2.0f * static_cast<float>(padding_)) / scale_;
}

bool Text::Rebuild(float canvasScale, glm::vec2 rectSize) {
  EventSystem* events = EventSystem::current();
  if (!events || !events->fonts().ok()) return false;
  const float s = canvasScale > 0.0f ? canvasScale : 1.0f;
  Key key;
  key.text = text;
  key.font = font;
  key.px = std::max(1, static_cast<int>(std::lround(fontSize * s)));
  key.outlinePx = outline ? std::max(1, static_cast<int>(std::lround(outlineWidth * s))) : 0;
  key.wrapPx = wrap ? std::max(1, static_cast<int>(std::floor(rectSize.x * s + 0.01f))) : 0;
  key.align = static_cast<int>(HorizontalOf(alignment));
  key.bold = bold;
  key.lineSpacing = lineSpacing;
  key.bestFit = bestFit;
  key.ellipsis = ellipsis && !wrap;
  if (bestFit) {
    key.px = std::max(1, static_cast<int>(std::lround((bestFitMaxSize > 0 ? bestFitMaxSize : fontSize) * s)));
    key.minPx = std::max(1, static_cast<int>(std::lround(bestFitMinSize * s)));
    key.fitHeightPx = static_cast<int>(std::floor(rectSize.y * s + 0.01f));
    if (!wrap) key.wrapPx = 0;
  }
  if (hasBuilt_ && key == built_) return true;

  TextRasterizer rasterizer(events->fonts());
  TextStyle style;
  style.family = font;
  style.pixelSize = key.px;
  style.bold = bold;
  style.outlinePx = key.outlinePx;
  style.lineSpacing = lineSpacing;
  style.wrapWidthPx = key.wrapPx;
  style.align = HorizontalOf(alignment);
  if (bestFit && key.minPx < key.px) {
    // Size is monotone in the text's extent, so search for the largest size that fits.
    const int widthLimit = static_cast<int>(std::floor(rectSize.x * s + 0.01f));
    auto fits = [&](int px) {
      TextStyle trial = style;
      trial.pixelSize = px;
      const auto e = rasterizer.Measure(text, trial);
      return e.height <= key.fitHeightPx && e.width <= widthLimit;
    };
    int lo = key.minPx, hi = key.px;
    if (fits(hi)) {
      lo = hi;
    } else {
      while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid; else hi = mid - 1;
      }
    }
    style.pixelSize = lo;
  }
  shown_ = text;
  if (key.ellipsis) {
    const int widthLimit = static_cast<int>(std::floor(rectSize.x * s + 0.01f));
    auto width = [&](const std::string& t) { return rasterizer.Measure(t, style).width; };
    if (width(text) > widthLimit) {
      // The longest start of the text that fits with the mark after it.
      const std::vector<char32_t> cps = DecodeUtf8(text);
      const std::string mark = "\xE2\x80\xA6";
      auto cut = [&](std::size_t n) {
        std::size_t end = n;
        while (end > 0 && (cps[end - 1] == U' ' || cps[end - 1] == 0x3000)) --end;
        return EncodeUtf8(cps.data(), cps.data() + end) + mark;
      };
      std::size_t lo = 0, hi = cps.size() - 1;
      while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (width(cut(mid)) <= widthLimit) lo = mid; else hi = mid - 1;
      }
      shown_ = cut(lo);
    }
  }
  TextRaster raster = rasterizer.Render(shown_, style);
  ++rasterCount_;
  built_ = key;
  hasBuilt_ = true;
  lines_ = raster.lines;
  padding_ = raster.padding;
  scale_ = s;
  renderedSize_ = static_cast<int>(std::lround(style.pixelSize / s));
  auto store = [](TexturePtr& slot, Image image) {
    if (image.Empty()) {
      slot.reset();
    } else if (slot) {
      slot->SetImage(std::move(image));
    } else {
      slot = std::make_shared<Texture>(std::move(image));
      // Rasterised at the size it is shown: no mip levels to make and upload at every change.
      slot->mipmaps = false;
    }
  };
  store(fill_, std::move(raster.fill));
  store(stroke_, std::move(raster.outline));
  store(color_, std::move(raster.color));
  return true;
}

void Text::Populate(const UiDrawContext& ctx, UiDrawList& out) {
  glm::vec4 c = DrawColor(ctx);
  // The outline fades with the fill, so nothing shows once the fill is transparent.
  if (c.a <= 0.0f) return;
  const float canvasScale = ctx.canvasScale > 0.0f ? ctx.canvasScale : 1.0f;
  const float s = RasterScale(ctx.world, canvasScale, fontSize);
  Rebuild(s, ctx.rect.size);
  if (!fill_) return;
  const glm::vec2 tex = glm::vec2(fill_->width(), fill_->height()) / s;
  const float pad = padding_ / s;
  const glm::vec2 body = tex - 2.0f * pad;
  const UiRect& r = ctx.rect;
  glm::vec2 lo;
  switch (HorizontalOf(alignment)) {
    case TextHAlign::Left: lo.x = r.min.x - pad; break;
    case TextHAlign::Center: lo.x = r.center().x - tex.x * 0.5f; break;
    case TextHAlign::Right: lo.x = r.max().x - body.x - pad; break;
  }
  switch (RowOf(alignment)) {
    case 0: lo.y = r.max().y - body.y - pad; break;
    case 1: lo.y = r.center().y - tex.y * 0.5f; break;
    default: lo.y = r.min.y - pad; break;
  }
  // Unscaled, unrotated text lands on whole pixels so the glyphs stay sharp.
  const glm::mat3& m = ctx.world;
  if (m[0][1] == 0.0f && m[1][0] == 0.0f && std::abs(m[0][0] - s) < 1e-4f && std::abs(m[1][1] - s) < 1e-4f) {
    const glm::vec2 screen = Apply(m, lo);
    lo += (glm::round(screen) - screen) / s;
  }
  const glm::vec2 hi = lo + tex;
  if (stroke_) {
    glm::vec4 oc = outlineColor;
    oc.a *= color.a * stateTint.a * ctx.alpha * effectAlpha;
    if (oc.a > 0.0f) EmitQuad(out, ctx, lo, hi, {0, 0}, {1, 1}, oc, stroke_);
  }
  EmitQuad(out, ctx, lo, hi, {0, 0}, {1, 1}, c, fill_);
  // Colour emoji keep their own colours; only the text's fade reaches them.
  if (color_) EmitQuad(out, ctx, lo, hi, {0, 0}, {1, 1}, {1.0f, 1.0f, 1.0f, c.a}, color_);
}

}  // namespace engine
