#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The system fonts the UI draws with, found through fontconfig and closed with the library.
// Latin text uses DejaVu Sans; glyphs it lacks (Japanese) come from IPA Gothic, so mixed lines
// render in one go. Each face is opened once for plain glyphs and once for stroked ones and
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
  std::string Resolve(const std::string& name, bool bold, bool* synthesiseBold = nullptr);

 private:
  struct FontCloser {
    void operator()(TTF_Font* f) const;
  };
  struct Face {
    std::string path;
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
  // By file, bold and whether it is stroked.
  std::map<std::tuple<std::string, bool, bool>, OpenFont> fonts_;
};

}  // namespace engine
