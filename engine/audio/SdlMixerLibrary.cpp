#include "engine/audio/SdlMixerLibrary.h"

#include <dlfcn.h>

namespace engine::mixer {
namespace {

// The soname every SDL_mixer 2 release has carried.
constexpr const char* Soname = "libSDL2_mixer-2.0.so.0";

struct Loaded {
  Calls calls;
  std::string error;
  bool ok = false;

  Loaded() {
    // Kept for the rest of the run. Local: its symbols are ours to look up, nobody else's.
    void* handle = dlopen(Soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error = std::string("cannot load ") + Soname + ": " + (why ? why : "not found");
      return;
    }
    auto find = [&](const char* name) -> void* {
      if (void* symbol = dlsym(handle, name)) return symbol;
      error = std::string("SDL_mixer lacks ") + name;
      return nullptr;
    };
#define BRONDEL_MIXER_RESOLVE(name)                                 \
  calls.name = reinterpret_cast<decltype(calls.name)>(find(#name)); \
  if (!calls.name) return;
    BRONDEL_MIXER_CALLS(BRONDEL_MIXER_RESOLVE)
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    BRONDEL_MIXER_RESOLVE(Mix_GetMusicPosition)
#endif
#undef BRONDEL_MIXER_RESOLVE
    ok = true;
  }
};

}  // namespace

const Calls* Load(std::string& error) {
  static const Loaded loaded;
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace engine::mixer
