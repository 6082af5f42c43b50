/*
 * Fills the table of SDL_mixer function pointers from the shared library at run time; the music
 * position call is resolved only under the version check that also declares its field.
 */
#include "engine/audio/SdlMixerLibrary.h"

#include "engine/core/SharedLibraries.h"

namespace engine::mixer {

const Calls* Load(std::string& error) {
  return LoadCallsOnce<Calls>(error, [](SharedLibraries& libraries, Calls& calls) {
    // The soname every SDL_mixer 2 release has carried.
    if (!libraries.Open({"libSDL2_mixer-2.0.so.0"})) return false;
    BRONDEL_MIXER_CALLS(BRONDEL_RESOLVE_CALL)
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    BRONDEL_RESOLVE_CALL(Mix_GetMusicPosition)
#endif
    return true;
  });
}

}  // namespace engine::mixer
