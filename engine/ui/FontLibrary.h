#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class ColorEmoji;

// The system fonts the UI draws with, found through fontconfig and closed with the library.
// Text uses Noto Sans CJK JP, whose Latin letters and kana share one design and its weights, so
// a mixed line such as "コース1で15,000点" reads evenly; DejaVu Sans stands behind it for the odd
// symbol. Without Noto (a machine that lacks it), DejaVu Sans draws Latin and IPA Gothic
// Japanese. Emoji come in colour from Noto Color Emoji (see ColorEmoji). Each face is opened once for plain glyphs and once for stroked ones and
// switched to the size asked for: a face opened per size holds its own copy of the font's tables
// and shaping data, several megabytes across the sizes a screen uses.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False when SDL_ttf could not start or no font was found at all (texts then stay empty).
  bool ok() const { return ok_; }

  // Starts reading fontconfig's configuration and caches (several milliseconds) on a worker
  // thread, so that a program can do it while it opens its window; the first library made
  // afterwards waits for it to finish instead of reading them itself.
  static void StartLoadingConfig();

  // Fonts in lookup order for one size and style: `family` first when given (a fontconfig
  // name such as "IPAGothic" or a path to a font file), then the defaults. outline > 0 gives
  // the stroked variants used for the outline pass. The fonts keep this size and outline until
  // the next Chain call of the same kind (plain or stroked) asks for another.
  std::vector<TTF_Font*> Chain(const std::string& family, int pixelSize, bool bold, int outline);
  // The font file fontconfig picks for a name; "" when none.
  std::string Resolve(const std::string& name, bool bold, bool* synthesiseBold = nullptr, long* faceIndex = nullptr);
  // The colour emoji, opened on first use; its ok() is false where the machine has none.
  ColorEmoji& emoji();
  // Whether a text of this chain draws `c` as a glyph (from one of its fonts or as an emoji).
  bool Draws(const std::vector<TTF_Font*>& chain, char32_t c);

 private:
  struct FontCloser {
    void operator()(TTF_Font* f) const;
  };
  struct Face {
    std::string path;
    long index = 0;  // the face within a collection file (.ttc)
    bool synthBold = false;
  };
  struct Session;

  TTF_Font* Open(const Face& face, int pixelSize, bool bold, int outline);
  Face FaceFor(const std::string& name, bool bold);

  std::unique_ptr<Session> session_;  // first in, last out: fonts close before TTF_Quit
  // Font files mapped into memory, by path: FreeType reads a glyph's outline at each first use,
  // which from a file costs a seek and a read apiece. Mapped before and kept after the fonts.
  class MappedFile;
  std::map<std::string, std::unique_ptr<MappedFile>> files_;
  bool ok_ = false;
  std::map<std::pair<std::string, bool>, Face> faces_;
  struct OpenFont {
    std::unique_ptr<TTF_Font, FontCloser> font;
    int pixelSize = 0;
    int outline = 0;
  };
  // By file and face, bold and whether it is stroked.
  std::map<std::tuple<std::string, long, bool, bool>, OpenFont> fonts_;
  std::unique_ptr<ColorEmoji> emoji_;
};

}  // namespace engine
