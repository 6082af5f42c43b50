#include "engine/audio/SdlMixerLibrary.h"

#include "engine/core/SharedLibraries.h"

namespace engine::mixer {

const Calls* Load(std::string& error) {
  return LoadCallsOnce<Calls>(error, [](SharedLibraries& libraries, Calls& calls) {
    // The soname every SDL_mixer 2 release has carried.
    if (!libraries.Open({"libSDL2_mixer-2.0.so.0"})) return false;
#define BRONDEL_MIXER_RESOLVE(name) BRONDEL_RESOLVE_CALL(libraries, calls, name)
    BRONDEL_MIXER_CALLS(BRONDEL_MIXER_RESOLVE)
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    BRONDEL_MIXER_RESOLVE(Mix_GetMusicPosition)
#endif
#undef BRONDEL_MIXER_RESOLVE
    return true;
  });
}

}  // namespace engine::mixer
