#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Image.h"

typedef struct FT_FaceRec_* FT_Face;

namespace engine {

// Colour emoji from a bitmap emoji font (Noto Color Emoji), read through FreeType: player names
// carry them, and the text faces have none. The font holds one large strike; each glyph is
// decoded from it once and scaled to the size a text asks for when it is drawn.
class ColorEmoji {
 public:
  // `path` "" (no emoji font on this machine) gives an instance that has no glyph.
  explicit ColorEmoji(const std::string& path);
  ~ColorEmoji();
  ColorEmoji(const ColorEmoji&) = delete;
  ColorEmoji& operator=(const ColorEmoji&) = delete;

  bool ok() const { return face_ != nullptr; }
  bool Has(char32_t c);
  // Pen advance in pixels at a text's pixel size (its em).
  int Advance(char32_t c, int pixelSize);
  // Draws the glyph with its pen at x `pen` on the line's `baseline` into an RGBA picture
  // (straight alpha), laid over what is there.
  void Draw(char32_t c, int pixelSize, Image& rgba, int pen, int baseline);

  // Characters that only steer how the one before them is shown (variation selectors, the
  // zero-width joiner of emoji sequences): they draw nothing of their own.
  static bool IsSelector(char32_t c) { return c == 0x200D || c == 0xFE0E || c == 0xFE0F; }
  // Code points whose usual look is the colour picture (pictographs, emoticons, transport...),
  // taken from the emoji font even where a text face has a plain one.
  static bool IsPictograph(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }

 private:
  struct Glyph {
    Image rgba;  // premultiplied, at the strike's size
    int left = 0, top = 0, advance = 0;
    bool present = false;
  };
  const Glyph& Load(char32_t c);
  float ScaleFor(int pixelSize) const;

  struct Library;
  std::unique_ptr<Library> library_;
  FT_Face face_ = nullptr;
  int strikePpem_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace engine
