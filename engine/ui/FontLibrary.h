#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The system fonts the UI draws with, found through fontconfig, opened once per size and style
// and closed with the library. Latin text uses DejaVu Sans; glyphs it lacks (Japanese) come
// from IPA Gothic, so mixed lines render in one go.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False when SDL_ttf could not start or no font was found at all (texts then stay empty).
  bool ok() const { return ok_; }

  // Fonts in lookup order for one size and style: `family` first when given (a fontconfig
  // name such as "IPAGothic" or a path to a font file), then the defaults. outline > 0 gives
  // the stroked variants used for the outline pass.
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
  bool ok_ = false;
  std::map<std::pair<std::string, bool>, Face> faces_;
  std::map<std::tuple<std::string, int, bool, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
};

}  // namespace engine
