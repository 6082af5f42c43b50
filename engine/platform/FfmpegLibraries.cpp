#include "engine/platform/FfmpegLibraries.h"

#include <dlfcn.h>

namespace engine::ffmpeg {
namespace {

// The sonames of the version whose headers we were built with, e.g. "libavformat.so.59".
#define BRONDEL_SONAME(lib, major) ("lib" lib ".so." AV_STRINGIFY(major))
constexpr const char* Sonames[] = {BRONDEL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                                   BRONDEL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                                   BRONDEL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                   BRONDEL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
#undef BRONDEL_SONAME

struct Loaded {
  Calls calls;
  std::string error;
  bool ok = false;

  Loaded() {
    void* handles[std::size(Sonames)] = {};
    for (std::size_t i = 0; i < std::size(Sonames); ++i) {
      // Kept for the rest of the run: a player may come back at any time.
      handles[i] = dlopen(Sonames[i], RTLD_NOW | RTLD_LOCAL);
      if (!handles[i]) {
        const char* why = dlerror();
        error = std::string("cannot load ") + Sonames[i] + ": " + (why ? why : "not found");
        return;
      }
    }
    auto find = [&](const char* name) -> void* {
      for (void* handle : handles)
        if (void* symbol = dlsym(handle, name)) return symbol;
      error = std::string("the FFmpeg libraries lack ") + name;
      return nullptr;
    };
#define BRONDEL_FFMPEG_RESOLVE(name)                                \
  calls.name = reinterpret_cast<decltype(calls.name)>(find(#name)); \
  if (!calls.name) return;
    BRONDEL_FFMPEG_CALLS(BRONDEL_FFMPEG_RESOLVE)
#undef BRONDEL_FFMPEG_RESOLVE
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

}  // namespace engine::ffmpeg
