/*
 * Imitates a video player's states and clock without decoding anything. Requests only set fields;
 * Step carries out the waiting change, at most one per call, and fires the callbacks. After Play
 * from Idle with the file present, the first Step reports prepared, the second started, and the
 * third begins to add time.
 */
#include "engine/platform/VideoPlayer.h"

#include "engine/platform/Files.h"

namespace engine {

void NullVideoPlayer::ResetSource() {
  state_ = State::Idle;
  playAfterPrepare_ = false;
  failed_ = false;
  time_ = 0;
}

void NullVideoPlayer::Prepare() {
  if (state_ == State::Idle) state_ = State::Preparing;
}

void NullVideoPlayer::Play() {
  if (state_ == State::Idle || state_ == State::Preparing) {
    state_ = State::Preparing;
    playAfterPrepare_ = true;
  } else if (state_ == State::Prepared) {
    state_ = State::Starting;
  }
}

void NullVideoPlayer::Stop() {
  // Relies on the order of State's values: those from Prepared onward fall back to Prepared.
  if (state_ >= State::Prepared) state_ = State::Prepared;
  playAfterPrepare_ = false;
  time_ = 0;
}

void NullVideoPlayer::Step(double dtSeconds) {
  switch (state_) {
    case State::Preparing:
      if (!Files::Exists(source_)) {
        state_ = State::Idle;
        playAfterPrepare_ = false;
        if (onError) onError("video file not found: " + source_);
        return;
      }
      // State is settled before the callback runs, so a Play or Stop made by the handler is not
      // overwritten afterwards.
      state_ = playAfterPrepare_ ? State::Starting : State::Prepared;
      playAfterPrepare_ = false;
      Emit(onPrepared);
      return;
    case State::Starting:
      state_ = State::Playing;
      Emit(onStarted);
      return;
    case State::Playing:
      time_ += dtSeconds;
      return;
    default:
      return;
  }
}

}  // namespace engine
