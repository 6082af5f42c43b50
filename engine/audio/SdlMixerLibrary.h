#pragma once

#include <SDL_mixer.h>

#include <string>

#include "engine/core/SharedLibraries.h"

namespace engine::mixer {

// The SDL_mixer calls the desktop's sound makes. The library and the sixty-odd decoder and
// synthesiser libraries it pulls in are loaded where the audio device opens, on its worker
// thread, rather than with the game before its first line runs; and they stay out of the
// program's global symbol scope, which every later library load searches.
#define BRONDEL_MIXER_CALLS(X) \
  X(Mix_AllocateChannels)      \
  X(Mix_CloseAudio)            \
  X(Mix_FadeInMusicPos)        \
  X(Mix_FreeChunk)             \
  X(Mix_FreeMusic)             \
  X(Mix_GetChunk)              \
  X(Mix_GroupAvailable)        \
  X(Mix_GroupOldest)           \
  X(Mix_HaltChannel)           \
  X(Mix_HaltMusic)             \
  X(Mix_Init)                  \
  X(Mix_LoadMUS)               \
  X(Mix_LoadWAV_RW)            \
  X(Mix_OpenAudio)             \
  X(Mix_PauseMusic)            \
  X(Mix_PlayChannelTimed)      \
  X(Mix_PlayMusic)             \
  X(Mix_Playing)               \
  X(Mix_PlayingMusic)          \
  X(Mix_Quit)                  \
  X(Mix_ResumeMusic)           \
  X(Mix_SetMusicPosition)      \
  X(Mix_Volume)                \
  X(Mix_VolumeMusic)

struct Calls {
  BRONDEL_MIXER_CALLS(BRONDEL_CALL_POINTER)
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  BRONDEL_CALL_POINTER(Mix_GetMusicPosition)
#endif
};

// The library of the SDL_mixer version the game was built against, loaded once for the whole
// run (safe from any thread); null with the reason when it or one of the calls is missing.
const Calls* Load(std::string& error);

}  // namespace engine::mixer
