#pragma once

namespace engine {

// ALSA's own library prints its errors straight to stderr, eight lines for a machine without a
// sound card. SDL's audio opens ALSA by itself; this hands ALSA a handler that drops those lines,
// so the game's one line about running silent is all the player sees. Does nothing where the
// library is not installed.
void SilenceAlsaMessages();

}  // namespace engine
