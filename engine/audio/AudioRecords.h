#pragma once

#include <cstdint>
#include <string>

namespace engine {

// One effect that was asked to sound: which frame, which clip, how loud, at what real time.
struct PlayedEffect {
  std::uint64_t frame = 0;
  std::string name;
  float volume = 0.0f;
  double time = 0.0;
};

enum class MusicAction { SetClip, SetVolume, SetLooping, Seek, Play, Stop, Pause, Resume, Ended };

const char* MusicActionName(MusicAction action);

// One thing done to the music player. `value` carries the volume, the position sought or the
// looping flag (0 or 1); the other actions leave it at the position they happened at.
struct MusicEvent {
  std::uint64_t frame = 0;
  double time = 0.0;
  MusicAction action = MusicAction::Play;
  std::string clipName;
  double value = 0.0;
};

}  // namespace engine
