/*
 * Keeps a music player's state and position by arithmetic alone; time passes only through Advance.
 */
#include "engine/audio/MusicTimeline.h"

#include <cmath>

namespace engine {

void MusicTimeline::Reset(std::optional<double> durationSeconds) {
  duration_ = durationSeconds;
  position_ = 0.0;
  state_ = MusicState::Stopped;
}

void MusicTimeline::Seek(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  if (duration_ && *duration_ > 0.0) {
    if (looping_) {
      // Seeking to 130 s in a 60 s loop lands at 10 s.
      seconds = std::fmod(seconds, *duration_);
    } else if (seconds > *duration_) {
      seconds = *duration_;
    }
  }
  position_ = seconds;
}

void MusicTimeline::Play() {
  // A track left at its very end starts over; otherwise the next Advance would end it at once.
  if (duration_ && !looping_ && position_ >= *duration_) position_ = 0.0;
  state_ = MusicState::Playing;
}

void MusicTimeline::Stop() {
  state_ = MusicState::Stopped;
  position_ = 0.0;
}

void MusicTimeline::Pause() {
  if (state_ == MusicState::Playing) state_ = MusicState::Paused;
}

void MusicTimeline::Resume() {
  if (state_ == MusicState::Paused) state_ = MusicState::Playing;
}

bool MusicTimeline::Advance(double seconds) {
  // Written as a negated comparison so that NaN is refused too.
  if (state_ != MusicState::Playing || !(seconds > 0.0)) return false;
  position_ += seconds;
  // With no known length the position just grows and the track never reports an end.
  if (!duration_ || *duration_ <= 0.0) return false;
  if (looping_) {
    position_ = std::fmod(position_, *duration_);
    return false;
  }
  if (position_ >= *duration_) {
    Stop();
    return true;
  }
  return false;
}

}  // namespace engine
