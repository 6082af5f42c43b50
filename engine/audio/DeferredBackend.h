#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingBackend.h"

namespace engine {

// The desktop's sound while its device opens on a worker thread: opening probes the sound
// system for a tenth of a second or more, which must not hold up the first frame. Until the
// device is there, the music's state (clip, volume, loop, position, playing or paused) is kept
// as a recording keeps it and effects are dropped (nothing could sound yet). At the first frame
// after the device opened the state moves over, and from then on every call goes straight
// through, except that effects asked to be preloaded are preloaded one a frame (before the
// handover or after it): decoding all of them at once would make the game's first frame long.
// Without a device the game runs silent.
class DeferredBackend final : public AudioBackend {
 public:
  struct Opened {
    std::unique_ptr<AudioBackend> backend;  // null: no device
    std::string error;
  };
  using Opener = std::function<Opened()>;
  explicit DeferredBackend(Opener open);
  ~DeferredBackend() override;

  // True once the device is open and took over.
  bool open() const { return real_ != nullptr; }
  // Blocks until the opening has finished (tests); the handover still comes with the next frame.
  void WaitForOpening() const {
    if (opening_.valid()) opening_.wait();
  }

  std::string_view Name() const override { return real_ ? real_->Name() : silent_ ? "silent" : "opening"; }
  void BeginFrame(std::uint64_t frame, double realTimeSeconds) override;
  void Update(double realDeltaSeconds) override;

  void PreloadEffect(const ClipHandle& clip) override;
  void PlayOneShot(const ClipHandle& clip, float volume) override;
  void StopAllEffects() override;

  void SetMusicClip(const ClipHandle& clip) override;
  void SetMusicVolume(float volume) override;
  void SetMusicLooping(bool looping) override;
  double MusicTime() const override;
  void SetMusicTime(double seconds) override;
  void PlayMusic() override;
  void StopMusic() override;
  void PauseMusic() override;
  void ResumeMusic() override;
  MusicState MusicStatus() const override;

 private:
  void TakeOverWhenOpen();
  // Where calls go now: the device, or the stand-in while it opens.
  AudioBackend& Target() { return real_ ? *real_ : static_cast<AudioBackend&>(standIn_); }
  const AudioBackend& Target() const { return real_ ? *real_ : static_cast<const AudioBackend&>(standIn_); }

  std::future<Opened> opening_;
  std::unique_ptr<AudioBackend> real_;
  RecordingBackend standIn_;
  ClipHandle musicClip_;
  float musicVolume_ = 1.0f;
  bool musicLooping_ = true;
  std::vector<ClipHandle> preloads_;  // asked for before the device or not yet done
  bool silent_ = false;               // the opening found no device
};

}  // namespace engine
