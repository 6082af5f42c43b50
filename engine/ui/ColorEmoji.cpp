/*
 * Turns single code points into colour pictures taken from one bitmap strike and blends them,
 * scaled, into RGBA images. The constructor picks the strike and sets face_ only once its checks
 * have passed; without a face no glyph is ever present. Advance and Draw both go through Load,
 * which decodes a code point the first time and keeps the outcome in glyphs_, a failure included.
 * Both then scale by ScaleFor, so the measured width and the drawn one follow the same factor.
 */
#include "engine/ui/ColorEmoji.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

struct ColorEmoji::Library {
  FT_Library ft = nullptr;
  Library() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~Library() {
    if (ft) FT_Done_FreeType(ft);
  }
};

ColorEmoji::ColorEmoji(const std::string& path) : library_(std::make_unique<Library>()) {
  if (path.empty() || !library_->ft) return;
  FT_Face face = nullptr;
  if (FT_New_Face(library_->ft, path.c_str(), 0, &face) != 0) {
    Log::Warning("cannot open the emoji font " + path);
    return;
  }
  // A bitmap font: its sizes are the strikes it carries. The largest is the sharpest to scale.
  if (!FT_HAS_COLOR(face) || face->num_fixed_sizes <= 0) {
    Log::Warning("the emoji font " + path + " has no colour strike");
    FT_Done_Face(face);
    return;
  }
  int best = 0;
  for (int i = 1; i < face->num_fixed_sizes; ++i)
    if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem) best = i;
  if (FT_Select_Size(face, best) != 0) {
    FT_Done_Face(face);
    return;
  }
  // y_ppem is 26.6 fixed point, so the shift gives whole pixels: 6976 becomes 109. ScaleFor
  // divides by this, hence the refusal of zero below.
  strikePpem_ = static_cast<int>(face->available_sizes[best].y_ppem >> 6);
  if (strikePpem_ <= 0) {
    FT_Done_Face(face);
    return;
  }
  // The exits above close the face themselves, so the destructor only has to close one that was
  // accepted.
  face_ = face;
}

// The face must close before its FreeType library: this body runs first, and library_ is destroyed
// with the members afterwards.
ColorEmoji::~ColorEmoji() {
  if (face_) FT_Done_Face(face_);
}

bool ColorEmoji::Has(char32_t c) {
  return face_ && FT_Get_Char_Index(face_, c) != 0;
}

// Without a strike the factor is 0, which makes Draw stop before it divides by it. Text of 20
// pixels on a strike of 100 gives 0.2.
float ColorEmoji::ScaleFor(int pixelSize) const {
  return strikePpem_ > 0 ? static_cast<float>(pixelSize) / static_cast<float>(strikePpem_) : 0.0f;
}

// The reference points into glyphs_, whose elements stay where they are when the map grows. A
// glyph that is missing or fails to load stays there with present false, so it is not tried again.
const ColorEmoji::Glyph& ColorEmoji::Load(char32_t c) {
  auto [it, fresh] = glyphs_.try_emplace(c);
  Glyph& g = it->second;
  if (!fresh || !face_) return g;
  const FT_UInt index = FT_Get_Char_Index(face_, c);
  if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_COLOR) != 0) return g;
  const FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  // Set before the size check: a glyph without pixels still moves the pen by its advance.
  g.present = true;
  g.advance = static_cast<int>(slot->advance.x >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  if (w <= 0 || h <= 0) return g;
  g.rgba = Image(w, h, 4);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = g.rgba.Pixel(x, y);
      if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
        // FreeType's colour bitmaps are premultiplied BGRA.
        p[0] = row[x * 4 + 2];
        p[1] = row[x * 4 + 1];
        p[2] = row[x * 4 + 0];
        p[3] = row[x * 4 + 3];
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Coverage in all four channels is white premultiplied by its alpha, the same form as the
        // colour case.
        p[0] = p[1] = p[2] = p[3] = row[x];
      } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels to a byte, highest bit first: x = 10 reads byte 1 shifted right by 5.
        const bool on = (row[x / 8] >> (7 - x % 8)) & 1;
        p[0] = p[1] = p[2] = p[3] = on ? 255 : 0;
      }
    }
  }
  return g;
}

int ColorEmoji::Advance(char32_t c, int pixelSize) {
  const Glyph& g = Load(c);
  if (!g.present) return 0;
  return static_cast<int>(std::lround(g.advance * ScaleFor(pixelSize)));
}

void ColorEmoji::Draw(char32_t c, int pixelSize, Image& dst, int pen, int baseline) {
  const Glyph& g = Load(c);
  if (!g.present || g.rgba.Empty() || dst.channels != 4) return;
  const float k = ScaleFor(pixelSize);
  if (k <= 0.0f) return;
  const Image& src = g.rgba;
  // The glyph's box on the destination, in pixels (fractional edges).
  const float x0 = pen + g.left * k, y0 = baseline - g.top * k;
  // y grows downwards: baseline 30, top 100, height 120 and k = 0.2 give y0 = 10 and y1 = 34.
  const float x1 = x0 + src.width * k, y1 = y0 + src.height * k;
  const int tx0 = std::max(0, static_cast<int>(std::floor(x0))), ty0 = std::max(0, static_cast<int>(std::floor(y0)));
  const int tx1 = std::min(dst.width, static_cast<int>(std::ceil(x1)));
  const int ty1 = std::min(dst.height, static_cast<int>(std::ceil(y1)));
  // Each destination pixel averages the source area it covers (a box filter: a strike of
  // about a hundred pixels shrinks to text size without shimmering).
  for (int ty = ty0; ty < ty1; ++ty) {
    // The source rows under this pixel row, cut at the glyph's edges: y0 = 10, k = 0.25 and ty =
    // 11 give 4 to 8.
    const float sy0 = std::max(0.0f, (ty - y0) / k), sy1 = std::min<float>(src.height, (ty + 1 - y0) / k);
    if (sy1 <= sy0) continue;
    for (int tx = tx0; tx < tx1; ++tx) {
      const float sx0 = std::max(0.0f, (tx - x0) / k), sx1 = std::min<float>(src.width, (tx + 1 - x0) / k);
      if (sx1 <= sx0) continue;
      float acc[4] = {0, 0, 0, 0};
      float area = 0.0f;
      for (int sy = static_cast<int>(sy0); sy < static_cast<int>(std::ceil(sy1)); ++sy) {
        // The share of this source row inside the span: from 2.5 to 5, row 2 weighs 0.5, rows 3
        // and 4 weigh 1.
        const float wy = std::min<float>(sy + 1, sy1) - std::max<float>(sy, sy0);
        for (int sx = static_cast<int>(sx0); sx < static_cast<int>(std::ceil(sx1)); ++sx) {
          const float wx = std::min<float>(sx + 1, sx1) - std::max<float>(sx, sx0);
          const std::uint8_t* p = src.Pixel(sx, sy);
          for (int ch = 0; ch < 4; ++ch) acc[ch] += p[ch] * wx * wy;
        }
      }
      // Coverage of the whole pixel: the area outside the glyph counts as clear.
      area = 1.0f / (k * k);
      // At k = 0.25 a pixel spans 16 source pixels; with only 8 opaque ones under it, a is 0.5.
      const float a = std::clamp(acc[3] / area / 255.0f, 0.0f, 1.0f);
      if (a <= 0.0f) continue;
      std::uint8_t* d = dst.Pixel(tx, ty);
      const float da = d[3] / 255.0f;
      const float outA = a + da * (1.0f - a);
      for (int ch = 0; ch < 3; ++ch) {
        const float premul = acc[ch] / area / 255.0f;  // already times its alpha
        // The destination has straight alpha, so its colour is weighted by da first and the sum
        // divided by outA, which is above 0 because a is. Premultiplied 0.5 at a = 0.5 over opaque
        // black gives 0.5, stored as 128.
        const float mixed = (premul + (d[ch] / 255.0f) * da * (1.0f - a)) / outA;
        d[ch] = static_cast<std::uint8_t>(std::clamp(mixed, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
      d[3] = static_cast<std::uint8_t>(std::clamp(outA, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
}

}  // namespace engine
