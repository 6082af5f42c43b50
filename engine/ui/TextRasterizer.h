#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Image.h"
#include "engine/ui/FontLibrary.h"

namespace engine {

enum class TextHAlign { Left, Center, Right };

struct TextStyle {
  std::string family;  // "" = the default faces
  int pixelSize = 32;
  bool bold = false;
  int outlinePx = 0;  // 0 = no outline pass
  float lineSpacing = 1.0f;
  int wrapWidthPx = 0;  // 0 = no wrapping
  TextHAlign align = TextHAlign::Left;
};

// A laid-out text: glyph coverage (one channel, white of that alpha) for the fill and, with an
// outline, for the stroke, both the same size (the outline's padding is around the text on
// every side).
struct TextRaster {
  Image fill;
  Image outline;  // empty without an outline
  Image color;    // RGBA, drawn as it is over the fill: colour emoji; empty without any
  int padding = 0;
  int lines = 0;
};

// Lays text out in lines (explicit breaks, wrapping at spaces or between Japanese characters),
// picks the font per glyph run and rasterises it through SDL_ttf.
class TextRasterizer {
 public:
  explicit TextRasterizer(FontLibrary& fonts) : fonts_(fonts) {}

  TextRaster Render(std::string_view utf8, const TextStyle& style);
  // Size in pixels of the text block (without outline padding) and its line count.
  struct Extent {
    int width = 0, height = 0, lines = 0;
  };
  Extent Measure(std::string_view utf8, const TextStyle& style);

 private:
  static constexpr int EmojiRun = -2;  // a run drawn by the colour emoji, not a chain font
  struct Run {
    int font = 0;  // index in the font chain, or EmojiRun
    std::u32string text;
    int width = 0;
  };
  struct Line {
    std::vector<Run> runs;
    int width = 0;
  };
  struct Layout {
    std::vector<Line> lines;
    int width = 0, height = 0, ascent = 0, lineSkip = 0;
  };
  Layout DoLayout(std::string_view utf8, const TextStyle& style, const std::vector<TTF_Font*>& chain);

  FontLibrary& fonts_;
};

}  // namespace engine
