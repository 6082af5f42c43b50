#pragma once

#include <memory>

#include "engine/platform/VideoPlayer.h"

namespace engine {

// Decodes with libavformat/libavcodec on the main thread, a few frames per Step at most (the
// promotion clips are short and small), and converts the frame due at the current play time
// to RGBA with libswscale. Frames that a long Step skips over are decoded but not converted.
class FfmpegVideoPlayer final : public VideoPlayer {
 public:
  FfmpegVideoPlayer();
  ~FfmpegVideoPlayer() override;

  void Prepare() override;
  void Play() override;
  void Stop() override;
  void Step(double dtSeconds) override;
  bool IsPrepared() const override;
  bool IsPlaying() const override { return playing_; }
  int width() const override;
  int height() const override;
  double time() const override { return time_; }
  const Image& currentFrame() const override { return frame_; }
  std::uint64_t frameVersion() const override { return frameVersion_; }

 protected:
  void ResetSource() override;

 private:
  struct Decoder;
  bool Open();
  void ShowUpTo(double t);

  std::unique_ptr<Decoder> decoder_;
  bool preparedPending_ = false;  // onPrepared is due in the next Step
  bool errorPending_ = false;
  std::string error_;
  bool playing_ = false;
  bool startedPending_ = false;
  double time_ = 0;
  Image frame_;
  std::uint64_t frameVersion_ = 0;
};

}  // namespace engine
