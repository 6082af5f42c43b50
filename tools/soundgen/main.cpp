// brondel-soundgen OUTPUT_DIR
// Writes OUTPUT_DIR/se/<EffectName>.wav for the twenty effects and OUTPUT_DIR/bgm/bgm_main.ogg.
// Each file is written under a temporary name and renamed, so an interrupted build never
// leaves a half-written clip that looks up to date.
#include "ToolOptions.h"
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Music.h"
#include "tools/soundgen/OggWriter.h"
#include "tools/soundgen/WavWriter.h"

namespace fs = std::filesystem;

namespace {

// Finishes one output using the error text its writer returned. If there is text, the temporary
// file is dropped and any earlier final file stays as it was; if it is empty, the rename replaces
// that file.
bool Publish(const fs::path& tmp, const fs::path& final, const std::string& error) {
  if (!error.empty()) {
    std::fprintf(stderr, "brondel-soundgen: %s\n", error.c_str());
    fs::remove(tmp);
    return false;
  }
  std::error_code ec;
  fs::rename(tmp, final, ec);
  if (ec) {
    std::fprintf(stderr, "brondel-soundgen: cannot move %s into place: %s\n", tmp.c_str(),
                 ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Zero or more is an exit code that ends the run here; a negative value means carry on.
  if (const int answered = AnswerToolOptions(argc, argv, "brondel-soundgen", "OUTPUT_DIR"); answered >= 0) return answered;
  if (argc != 2) {
    std::fprintf(stderr, "usage: brondel-soundgen OUTPUT_DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code ec;
  fs::create_directories(root / "se", ec);
  // Guarded because a second call would overwrite the first error in ec.
  if (!ec) fs::create_directories(root / "bgm", ec);
  if (ec) {
    std::fprintf(stderr, "brondel-soundgen: cannot create %s: %s\n", root.c_str(),
                 ec.message().c_str());
    return 1;
  }

  bool ok = true;
  for (const soundgen::Effect& effect : soundgen::RenderEffects()) {
    const fs::path final = root / "se" / (effect.name + ".wav");
    // Same directory as the target, so the rename stays within one filesystem: x.wav is written as
    // x.wav.tmp.
    const fs::path tmp = fs::path(final).concat(".tmp");
    // Publish stands left of && so it still runs after an earlier failure, while ok stays false.
    ok = Publish(tmp, final, soundgen::WriteWav(tmp, effect.samples)) && ok;
  }

  const fs::path music = root / "bgm" / "bgm_main.ogg";
  const fs::path tmp = fs::path(music).concat(".tmp");
  ok = Publish(tmp, music, soundgen::WriteOgg(tmp, soundgen::RenderMusic(), 0.4f, "Brondel main theme")) &&
       ok;
  return ok ? 0 : 1;
}
