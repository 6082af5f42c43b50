#include "engine/ui/TextRasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/ui/ColorEmoji.h"
#include "engine/ui/Utf8Text.h"

namespace engine {
namespace {

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// Japanese (and other CJK) text has no spaces: a line may break before any of its characters.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation and small kana stay with the character before them, so no line starts
// with "。" or "ー".
bool NoBreakBefore(char32_t c) {
  static constexpr char32_t list[] = {
      U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？', U'！', U'ー', U'）', U'」', U'』', U'】', U'〕',
      U'〉', U'》', U'…',  U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ',
      U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U',',  U'.',  U'!',  U'?',  U')',  U':',  U';',  U'%'};
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Lays the coverage of a white blended surface over the coverage image ("over" compositing, so
// touching glyphs of neighbouring runs do not cut into each other).
void BlitCoverage(Image& dst, SDL_Surface* surface, int dx, int dy) {
  if (!surface) return;
  SurfacePtr converted;
  SDL_Surface* src = surface;
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    converted.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return;
    src = converted.get();
  }
  const bool lock = SDL_MUSTLOCK(src);
  if (lock && SDL_LockSurface(src) != 0) return;
  for (int y = 0; y < src->h; ++y) {
    const int ty = dy + y;
    if (ty < 0 || ty >= dst.height) continue;
    // Rows are `pitch` bytes apart, which may be more than w * 4.
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    for (int x = 0; x < src->w; ++x) {
      const int tx = dx + x;
      if (tx < 0 || tx >= dst.width) continue;
      const unsigned a = row[x] >> 24;
      if (a == 0) continue;
      std::uint8_t* p = dst.Pixel(tx, ty);
      *p = static_cast<std::uint8_t>(a + *p * (255 - a) / 255);
    }
  }
  if (lock) SDL_UnlockSurface(src);
}

// Glyph coverage only: the colour is white throughout, so one channel holds all of it (a quarter
// of the bytes of white RGBA, on the CPU and in the texture).
Image BlankCoverage(int w, int h) {
  return Image(w, h, 1);
}

// The line box of a face: from the top of its tallest letters (a kanji, an ascender) to the
// bottom of its descenders, with room above for accents and emoji. A CJK face's own ascent and
// descent leave a quarter of an em empty above the kanji (room for stacked marks the game never
// draws): boxes sized for text would not hold it, and centred text would sit low.
void LineBox(const std::vector<TTF_Font*>& chain, int pixelSize, int& ascent, int& descent) {
  TTF_Font* first = chain.front();
  int top = 0, bottom = 0;
  bool measured = false;
  for (char32_t c : {U'H', U'd', U'\u56FD', U'g', U'y'}) {
    const auto font = std::find_if(chain.begin(), chain.end(), [c](TTF_Font* f) { return TTF_GlyphIsProvided32(f, c); });
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (font == chain.end() || TTF_GlyphMetrics32(*font, c, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
    top = std::max(top, maxy);
    bottom = std::min(bottom, miny);
    measured = true;
  }
  const int fontAscent = TTF_FontAscent(first), fontDescent = TTF_FontDescent(first);
  if (!measured) {
    ascent = fontAscent;
    descent = fontDescent;
    return;
  }
  ascent = std::min(fontAscent, top + static_cast<int>(std::lround(0.08 * pixelSize)));
  descent = std::max(fontDescent, bottom - static_cast<int>(std::lround(0.04 * pixelSize)));
}

}  // namespace

TextRasterizer::Layout TextRasterizer::DoLayout(std::string_view utf8, const TextStyle& style,
                                                const std::vector<TTF_Font*>& chain) {
  Layout layout;
  if (chain.empty()) return layout;
  int descent = 0;
  LineBox(chain, style.pixelSize, layout.ascent, descent);
  layout.lineSkip = layout.ascent - descent;

  // Opened only when a text has a character for it: most never do.
  ColorEmoji* emojiFace = nullptr;
  auto emoji = [&]() -> ColorEmoji& {
    if (!emojiFace) emojiFace = &fonts_.emoji();
    return *emojiFace;
  };
  std::unordered_map<char32_t, int> fontOf;
  // The font of a character: the first text face that has it, else the colour emoji (a
  // pictograph, or a symbol asked for in colour by a following U+FE0F, goes to the emoji first).
  auto pick = [&](char32_t c, bool colourAsked) {
    if (colourAsked && emoji().Has(c)) return EmojiRun;
    if (auto it = fontOf.find(c); it != fontOf.end()) return it->second;
    int chosen = -1;
    if (ColorEmoji::IsPictograph(c) && emoji().Has(c)) chosen = EmojiRun;
    for (std::size_t i = 0; i < chain.size() && chosen == -1; ++i)
      if (TTF_GlyphIsProvided32(chain[i], c)) chosen = static_cast<int>(i);
    if (chosen == -1) chosen = emoji().Has(c) ? EmojiRun : 0;
    fontOf[c] = chosen;
    return chosen;
  };
  auto runsOf = [&](const std::u32string& s) {
    std::vector<Run> runs;
    for (std::size_t k = 0; k < s.size(); ++k) {
      const char32_t c = s[k];
      // Spaces join the run they sit in rather than splitting a Japanese line into pieces;
      // selectors and joiners stay with the emoji they steer and draw nothing.
      int f;
      if ((IsSpace(c) || ColorEmoji::IsSelector(c)) && !runs.empty())
        f = runs.back().font;
      else
        f = pick(c, k + 1 < s.size() && s[k + 1] == 0xFE0F);
      if (runs.empty() || runs.back().font != f) runs.push_back({f, {}, 0});
      runs.back().text += c;
    }
    for (Run& r : runs) {
      if (r.font == EmojiRun) {
        for (char32_t c : r.text)
          if (!ColorEmoji::IsSelector(c)) r.width += emoji().Has(c) ? emoji().Advance(c, style.pixelSize) : 0;
        continue;
      }
      std::u32string shown = r.text;
      std::erase_if(shown, [](char32_t c) { return ColorEmoji::IsSelector(c); });
      const std::string bytes = EncodeUtf8(shown.data(), shown.data() + shown.size());
      int w = 0, h = 0;
      if (TTF_SizeUTF8(chain[r.font], bytes.c_str(), &w, &h) == 0) r.width = w;
    }
    return runs;
  };
  auto widthOf = [&](const std::u32string& s) {
    int w = 0;
    for (const Run& r : runsOf(s)) w += r.width;
    return w;
  };

  const int maxWidth = style.wrapWidthPx;
  std::vector<std::u32string> lines;
  const std::vector<char32_t> cps = DecodeUtf8(utf8);
  std::size_t i = 0;
  while (i <= cps.size()) {
    // One paragraph up to the next line break.
    std::size_t end = i;
    while (end < cps.size() && cps[end] != U'\n') ++end;
    std::u32string line;
    int lineWidth = 0;
    bool wrapped = false;
    auto flush = [&] {
      while (!line.empty() && IsSpace(line.back())) line.pop_back();
      lines.push_back(line);
      line.clear();
      lineWidth = 0;
      wrapped = true;
    };
    std::size_t k = i;
    while (k < end) {
      // Next unit: a run of spaces, a word, or one CJK character with its trailing punctuation.
      std::size_t u = k + 1;
      if (cps[k] == U'\r') {
        k = u;
        continue;
      }
      if (IsSpace(cps[k])) {
        while (u < end && IsSpace(cps[u])) ++u;
      } else if (!BreaksAnywhere(cps[k])) {
        while (u < end && !IsSpace(cps[u]) && !BreaksAnywhere(cps[u]) && cps[u] != U'\r') ++u;
      }
      while (u < end && NoBreakBefore(cps[u])) ++u;
      std::u32string unit(cps.begin() + static_cast<std::ptrdiff_t>(k),
                          cps.begin() + static_cast<std::ptrdiff_t>(u));
      k = u;
      const bool space = IsSpace(unit.front());
      if (space && line.empty() && wrapped) continue;  // a wrapped line does not start with a space
      const int w = widthOf(unit);
      // The line is measured whole: glyph advances do not add up exactly unit by unit.
      if (maxWidth > 0 && widthOf(line + unit) > maxWidth) {
        if (space) {
          flush();
          continue;
        }
        if (!line.empty()) flush();
        if (w > maxWidth) {
          // A word wider than the whole line breaks between its characters.
          for (char32_t c : unit) {
            const int cw = widthOf(std::u32string(1, c));
            if (!line.empty() && widthOf(line + c) > maxWidth) flush();
            line += c;
            lineWidth += cw;
          }
          continue;
        }
      }
      line += unit;
      lineWidth += w;
    }
    while (!line.empty() && IsSpace(line.back()) && wrapped) line.pop_back();
    lines.push_back(line);
    i = end + 1;
  }

  for (const std::u32string& s : lines) {
    Line line;
    line.runs = runsOf(s);
    for (const Run& r : line.runs) line.width += r.width;
    layout.width = std::max(layout.width, line.width);
    layout.lines.push_back(std::move(line));
  }
  const int step = static_cast<int>(std::lround(layout.lineSkip * style.lineSpacing));
  const int n = static_cast<int>(layout.lines.size());
  layout.height = (n - 1) * step + (layout.ascent - descent);
  return layout;
}

TextRasterizer::Extent TextRasterizer::Measure(std::string_view utf8, const TextStyle& style) {
  const auto chain = fonts_.Chain(style.family, style.pixelSize, style.bold, 0);
  const Layout layout = DoLayout(utf8, style, chain);
  if (layout.width <= 0) return {0, 0, static_cast<int>(layout.lines.size())};
  return {layout.width, layout.height, static_cast<int>(layout.lines.size())};
}

TextRaster TextRasterizer::Render(std::string_view utf8, const TextStyle& style) {
  TextRaster raster;
  const auto chain = fonts_.Chain(style.family, style.pixelSize, style.bold, 0);
  const Layout layout = DoLayout(utf8, style, chain);
  raster.lines = static_cast<int>(layout.lines.size());
  if (layout.width <= 0) return raster;
  std::vector<TTF_Font*> outlineChain;
  if (style.outlinePx > 0) {
    outlineChain = fonts_.Chain(style.family, style.pixelSize, style.bold, style.outlinePx);
    if (outlineChain.size() != chain.size()) outlineChain.clear();
  }
  const int pad = outlineChain.empty() ? 0 : style.outlinePx;
  raster.padding = pad;
  const int w = layout.width + 2 * pad, h = layout.height + 2 * pad;
  raster.fill = BlankCoverage(w, h);
  if (!outlineChain.empty()) raster.outline = BlankCoverage(w, h);

  const SDL_Color white{255, 255, 255, 255};
  const int step = static_cast<int>(std::lround(layout.lineSkip * style.lineSpacing));
  const float alignK = style.align == TextHAlign::Left     ? 0.0f
                       : style.align == TextHAlign::Center ? 0.5f
                                                           : 1.0f;
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const Line& line = layout.lines[li];
    int pen = pad + static_cast<int>(std::lround((layout.width - line.width) * alignK));
    const int top = pad + static_cast<int>(li) * step;
    for (const Run& run : line.runs) {
      if (run.font == EmojiRun) {
        // In colour, on a picture of its own that is drawn over the fill untinted.
        if (raster.color.Empty()) raster.color = Image(w, h, 4);
        ColorEmoji& emoji = fonts_.emoji();
        int x = pen;
        for (char32_t c : run.text) {
          if (ColorEmoji::IsSelector(c) || IsSpace(c)) {
            if (IsSpace(c)) x += emoji.Advance(U' ', style.pixelSize);
            continue;
          }
          emoji.Draw(c, style.pixelSize, raster.color, x, top + layout.ascent);
          x += emoji.Advance(c, style.pixelSize);
        }
        pen += run.width;
        continue;
      }
      std::u32string shown = run.text;
      std::erase_if(shown, [](char32_t c) { return ColorEmoji::IsSelector(c); });
      const std::string bytes = EncodeUtf8(shown.data(), shown.data() + shown.size());
      TTF_Font* font = chain[run.font];
      const int y = top + layout.ascent - TTF_FontAscent(font);
      if (!outlineChain.empty()) {
        // The stroked glyphs come out `outline` pixels larger on every side.
        SurfacePtr stroke(TTF_RenderUTF8_Blended(outlineChain[run.font], bytes.c_str(), white));
        BlitCoverage(raster.outline, stroke.get(), pen - pad, y - pad);
      }
      SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, bytes.c_str(), white));
      BlitCoverage(raster.fill, glyphs.get(), pen, y);
      pen += run.width;
    }
  }
  return raster;
}

}  // namespace engine
