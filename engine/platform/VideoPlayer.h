#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Image.h"

namespace engine {

// Plays a local video file into a picture the renderer uploads as a texture. The frame loop
// calls Step() once per frame with the real time that passed; events run inside Step() on the
// main thread, so a handler subscribed right after Prepare() or Play() still gets its event.
class VideoPlayer {
 public:
  virtual ~VideoPlayer() = default;

  std::function<void()> onPrepared;   // the source is open and its size known
  std::function<void()> onStarted;    // the first frame is showing
  std::function<void()> onLoopPoint;  // the end was reached (then loops or stops)
  std::function<void(const std::string&)> onError;

  void SetSource(std::string path) {
    source_ = std::move(path);
    ResetSource();
  }
  const std::string& source() const { return source_; }
  void SetLooping(bool looping) { looping_ = looping; }
  bool looping() const { return looping_; }

  // Opens the source; onPrepared (or onError) follows in the next Step().
  virtual void Prepare() = 0;
  // Prepares first when needed; onStarted follows once the first frame shows.
  virtual void Play() = 0;
  // Back to the start, not playing.
  virtual void Stop() = 0;
  virtual void Step(double dtSeconds) = 0;

  virtual bool IsPrepared() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual double time() const = 0;
  // RGBA, rows from the top; empty until the first frame.
  virtual const Image& currentFrame() const = 0;
  // Goes up by one whenever currentFrame() changed, so the renderer uploads only new frames.
  virtual std::uint64_t frameVersion() const = 0;

 protected:
  // A new source was set: drop everything about the old one.
  virtual void ResetSource() = 0;
  void Emit(const std::function<void()>& event) {
    if (event) event();
  }

  std::string source_;
  bool looping_ = false;
};

// Headless runs: the same events in the same order, no pictures. A missing file still fails.
class NullVideoPlayer final : public VideoPlayer {
 public:
  explicit NullVideoPlayer(int width = 640, int height = 360) : width_(width), height_(height) {}

  void Prepare() override;
  void Play() override;
  void Stop() override;
  void Step(double dtSeconds) override;
  bool IsPrepared() const override { return state_ >= State::Prepared; }
  bool IsPlaying() const override { return state_ >= State::Starting; }
  int width() const override { return IsPrepared() ? width_ : 0; }
  int height() const override { return IsPrepared() ? height_ : 0; }
  double time() const override { return time_; }
  const Image& currentFrame() const override { return frame_; }
  std::uint64_t frameVersion() const override { return 0; }

 protected:
  void ResetSource() override;

 private:
  enum class State { Idle, Preparing, Prepared, Starting, Playing };
  State state_ = State::Idle;
  bool playAfterPrepare_ = false;
  bool failed_ = false;
  int width_;
  int height_;
  double time_ = 0;
  Image frame_;
};

}  // namespace engine
