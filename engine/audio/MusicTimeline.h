#pragma once

#include <optional>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The music player's state and position as time passes. The recording backend takes it as the
// truth; the SDL backend keeps it for the stopped state and where the mixer cannot say.
class MusicTimeline {
 public:
  // A new track: stopped at 0 s.
  void Reset(std::optional<double> durationSeconds);
  void SetLooping(bool looping) { looping_ = looping; }
  bool Looping() const { return looping_; }

  double Position() const { return position_; }
  // Clamped into the track; a looping track of known length wraps.
  void Seek(double seconds);
  MusicState State() const { return state_; }

  void Play();
  void Stop();
  void Pause();
  void Resume();
  // Moves the position while playing. True when a track that does not loop ran out; it is then
  // stopped at 0 s, as a player that reached the end is.
  bool Advance(double seconds);

 private:
  std::optional<double> duration_;
  bool looping_ = true;
  double position_ = 0.0;
  MusicState state_ = MusicState::Stopped;
};

}  // namespace engine
