#include "engine/ui/FontLibrary.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>

#include "engine/core/Background.h"
#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "engine/ui/ColorEmoji.h"

namespace engine {
namespace {

// The game's faces in lookup order: the main one for Latin and Japanese alike, then the pair
// that stands in where it is missing. The later names are what fontconfig may call them
// elsewhere.
constexpr const char* MainNames[] = {"Noto Sans CJK JP"};
constexpr const char* LatinNames[] = {"DejaVu Sans", "sans-serif"};
constexpr const char* JapaneseNames[] = {"IPAGothic", "IPAexGothic", ":lang=ja"};
constexpr const char* EmojiName = "Noto Color Emoji";
// Keys of the default faces in the face cache; real font names never start with '#'.
constexpr const char* MainKey = "#main";
// Keys of the two default faces in the face cache; real font names never start with '#'.
constexpr const char* LatinKey = "#latin";
constexpr const char* JapaneseKey = "#japanese";

std::string Squeeze(std::string s) {
  std::erase_if(s, [](unsigned char c) { return std::isspace(c) != 0; });
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

#ifdef __EMSCRIPTEN__
// The browser has no fontconfig: the build ships the game's stand-in pair in the assets' "fonts"
// folder, the Debian packages' own files under their own names (the main face and the emoji are
// left out: together they are larger than the rest of the page).
struct ShippedFace {
  const char* family;  // as fontconfig names it, or ":lang=ja"
  const char* regular;
  const char* bold;  // empty when bold is synthesised
};
constexpr ShippedFace ShippedFaces[] = {
    {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"sans-serif", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"IPAGothic", "ipag.ttf", ""},
    {":lang=ja", "ipag.ttf", ""},
};

bool ConfigLoaded() {
  return true;
}
#else
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::future<bool>& ConfigLoading() {
  // Shared by StartLoadingConfig and the sessions. If no session collects the result, the future's
  // destructor waits for the load at program exit.
  static std::future<bool> loading;
  return loading;
}

bool ConfigLoaded() {
  return ConfigLoading().valid() ? ConfigLoading().get() : FcInit();
}
#endif

}  // namespace

// SDL_ttf counts its starts, so several libraries (tests make more than one) can coexist.
struct FontLibrary::Session {
  bool started = false;
  Session() : started(TTF_Init() == 0) {
    if (!started) Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
    if (!ConfigLoaded()) Log::Error("fontconfig could not start");
  }
  ~Session() {
    if (started) TTF_Quit();
  }
};

void FontLibrary::StartLoadingConfig() {
#ifndef __EMSCRIPTEN__
  if (!ConfigLoading().valid())
    ConfigLoading() = InBackground([] { return FcInit() == FcTrue; });
#endif
}

// A whole font file, read-only, its pages read in only where FreeType looks.
class FontLibrary::MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // An empty file cannot be mapped. After any failure here data_ stays null, Stream gives null
    // and Open falls back to the path.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (data != MAP_FAILED) {
        data_ = data;
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    // The mapping outlives the descriptor, so no file stays open per font.
    close(fd);
  }
  ~MappedFile() {
    if (data_) munmap(data_, size_);
  }
  // A copy would unmap the same pages a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  // A stream over the mapping for SDL_ttf, or null when the file could not be mapped.
  SDL_RWops* Stream() const { return data_ ? SDL_RWFromConstMem(data_, static_cast<int>(size_)) : nullptr; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

void FontLibrary::FontCloser::operator()(TTF_Font* f) const {
  TTF_CloseFont(f);
}

FontLibrary::FontLibrary() : session_(std::make_unique<Session>()) {
  ok_ = session_->started && (!FaceFor(MainKey, false).path.empty() || !FaceFor(LatinKey, false).path.empty() ||
                              !FaceFor(JapaneseKey, false).path.empty());
}

FontLibrary::~FontLibrary() {
  emoji_.reset();
  fonts_.clear();
  session_.reset();
  files_.clear();
}

std::string FontLibrary::Resolve(const std::string& name, bool bold, bool* synthesiseBold, long* faceIndex) {
  if (synthesiseBold) *synthesiseBold = false;
  if (faceIndex) *faceIndex = 0;
  if (name.empty()) return "";
  std::error_code ec;
  if (name.find('/') != std::string::npos) return std::filesystem::is_regular_file(name, ec) ? name : "";
#ifdef __EMSCRIPTEN__
  for (const ShippedFace& face : ShippedFaces) {
    if (name[0] == ':' ? name != face.family : Squeeze(name) != Squeeze(face.family)) continue;
    const std::string fonts = Folders::Detect().assets() + "/fonts/";
    const bool ownBold = bold && face.bold[0] != '\0';
    const std::string file = fonts + (ownBold ? face.bold : face.regular);
    if (!std::filesystem::is_regular_file(file, ec)) return "";
    if (synthesiseBold) *synthesiseBold = bold && !ownBold;
    return file;
  }
  return "";
#else
  PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!pattern) return "";
  if (bold) FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return "";
  // fontconfig always answers with something; a family name must really be that family,
  // otherwise the fallback chain would hold the same Latin face twice and lose Japanese.
  if (name[0] != ':') {
    bool sameFamily = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i)
      if (Squeeze(reinterpret_cast<const char*>(family)) == Squeeze(name)) sameFamily = true;
    if (!sameFamily) return "";
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return "";
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  if (synthesiseBold) *synthesiseBold = bold && weight < FC_WEIGHT_DEMIBOLD;
  int index = 0;
  if (faceIndex && FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) *faceIndex = index;
  return reinterpret_cast<const char*>(file);
#endif
}

FontLibrary::Face FontLibrary::FaceFor(const std::string& name, bool bold) {
  const auto key = std::make_pair(name, bold);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  Face face;
  auto tryNames = [&](auto&& names) {
    for (const char* n : names) {
      face.path = Resolve(n, bold, &face.synthBold, &face.index);
      if (!face.path.empty()) return;
    }
  };
  if (name == MainKey) {
    tryNames(MainNames);
  } else if (name == LatinKey) {
    tryNames(LatinNames);
  } else if (name == JapaneseKey) {
    tryNames(JapaneseNames);
  } else {
    face.path = Resolve(name, bold, &face.synthBold, &face.index);
    if (face.path.empty()) Log::Warning("font '" + name + "' not found; using the default faces");
  }
  faces_[key] = face;
  return face;
}

TTF_Font* FontLibrary::Open(const Face& face, int pixelSize, bool bold, int outline) {
  auto [it, fresh] = fonts_.try_emplace(std::make_tuple(face.path, face.index, bold, outline > 0));
  OpenFont& open = it->second;
  if (fresh) {
    auto& file = files_[face.path];
    if (!file) file = std::make_unique<MappedFile>(face.path);
    SDL_RWops* stream = file->Stream();
    open.font.reset(stream ? TTF_OpenFontIndexRW(stream, 1, pixelSize, face.index)
                           : TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index));
    if (!open.font) {
      Log::Error("cannot open font " + face.path + ": " + TTF_GetError());
      return nullptr;
    }
    if (face.synthBold) TTF_SetFontStyle(open.font.get(), TTF_STYLE_BOLD);
    TTF_SetFontHinting(open.font.get(), TTF_HINTING_LIGHT);
    open.pixelSize = pixelSize;
  }
  TTF_Font* font = open.font.get();
  if (!font) return nullptr;
  // Each change drops the glyphs SDL_ttf has cached, so only real changes are made.
  if (open.pixelSize != pixelSize) {
    if (TTF_SetFontSize(font, pixelSize) != 0) {
      Log::Error("cannot size font " + face.path + ": " + TTF_GetError());
      return nullptr;
    }
    open.pixelSize = pixelSize;
  }
  if (open.outline != outline) {
    TTF_SetFontOutline(font, outline);
    open.outline = outline;
  }
  return font;
}

std::vector<TTF_Font*> FontLibrary::Chain(const std::string& family, int pixelSize, bool bold, int outline) {
  std::vector<TTF_Font*> chain;
  if (!session_->started || pixelSize <= 0) return chain;
  std::vector<std::pair<std::string, long>> seen;
  auto add = [&](const std::string& name) {
    const Face face = FaceFor(name, bold);
    const auto id = std::make_pair(face.path, face.index);
    if (face.path.empty() || std::find(seen.begin(), seen.end(), id) != seen.end()) return;
    seen.push_back(id);
    if (TTF_Font* f = Open(face, pixelSize, bold, outline)) chain.push_back(f);
  };
  if (!family.empty()) add(family);
  // With the main face there, the Japanese stand-in would only cost its opening: the main face
  // has every kana and kanji it has.
  const bool main = !FaceFor(MainKey, bold).path.empty();
  add(MainKey);
  add(LatinKey);
  if (!main) add(JapaneseKey);
  return chain;
}

ColorEmoji& FontLibrary::emoji() {
  if (!emoji_) {
    const std::string path = session_->started ? Resolve(EmojiName, false) : "";
    emoji_ = std::make_unique<ColorEmoji>(path);
  }
  return *emoji_;
}

bool FontLibrary::Draws(const std::vector<TTF_Font*>& chain, char32_t c) {
  if (ColorEmoji::IsSelector(c)) return true;
  if (std::any_of(chain.begin(), chain.end(), [c](TTF_Font* f) { return TTF_GlyphIsProvided32(f, c) != 0; }))
    return true;
  return emoji().Has(c);
}

}  // namespace engine
