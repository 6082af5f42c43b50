#include "engine/platform/FfmpegLibraries.h"

#include "engine/core/SharedLibraries.h"

namespace engine::ffmpeg {
namespace {

// The sonames of the version whose headers we were built with, e.g. "libavformat.so.59".
#define BRONDEL_SONAME(lib, major) ("lib" lib ".so." AV_STRINGIFY(major))
constexpr const char* Sonames[] = {BRONDEL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                                   BRONDEL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                                   BRONDEL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                   BRONDEL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
#undef BRONDEL_SONAME

}  // namespace

const Calls* Load(std::string& error) {
  // Kept for the rest of the run: a player may come back at any time.
  return LoadCallsOnce<Calls>(error, [](SharedLibraries& libraries, Calls& calls) {
    if (!libraries.Open({Sonames[0], Sonames[1], Sonames[2], Sonames[3]})) return false;
    BRONDEL_FFMPEG_CALLS(BRONDEL_RESOLVE_CALL)
    return true;
  });
}

}  // namespace engine::ffmpeg
