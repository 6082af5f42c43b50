#pragma once

#include "tools/soundgen/Dsp.h"

namespace soundgen {

// The one music track. The game enters it at kGameEntrySeconds (the start of the big section),
// the title plays it from 0; it loops seamlessly from its end back to 0.
constexpr double kGameEntrySeconds = 45.25;
constexpr int kEntryBar = 24;
constexpr int kBars = 52;
constexpr double kSecondsPerBeat = kGameEntrySeconds / (kEntryBar * 4);  // about 127.3 BPM
constexpr double kSongSeconds = kBars * 4 * kSecondsPerBeat;

Stereo RenderMusic();

}  // namespace soundgen
