#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioRecords.h"
#include "engine/audio/MusicTimeline.h"

namespace engine {

// Plays nothing and writes down everything: the backend of headless runs, of tests, and of a
// desktop that has no audio device. The music position moves as Update is called, so a run on
// the manual clock sees the same positions every time.
class RecordingBackend final : public AudioBackend {
 public:
  std::string_view Name() const override { return "recording"; }
  void BeginFrame(std::uint64_t frame, double realTimeSeconds) override;
  void Update(double realDeltaSeconds) override;

  void PreloadEffect(const ClipHandle& clip) override;
  void PlayOneShot(const ClipHandle& clip, float volume) override;
  void StopAllEffects() override {}

  void SetMusicClip(const ClipHandle& clip) override;
  void SetMusicVolume(float volume) override;
  void SetMusicLooping(bool looping) override;
  double MusicTime() const override { return timeline_.Position(); }
  void SetMusicTime(double seconds) override;
  void PlayMusic() override;
  void StopMusic() override;
  void PauseMusic() override;
  void ResumeMusic() override;
  MusicState MusicStatus() const override { return timeline_.State(); }

  const std::vector<PlayedEffect>& Effects() const { return effects_; }
  const std::vector<MusicEvent>& MusicEvents() const { return musicEvents_; }
  // Names of the effects asked to be preloaded, in order.
  const std::vector<std::string>& Preloaded() const { return preloaded_; }
  void ClearRecords();

 private:
  void Record(MusicAction action, double value);

  std::uint64_t frame_ = 0;
  double realTime_ = 0.0;
  ClipHandle musicClip_;
  MusicTimeline timeline_;
  std::vector<PlayedEffect> effects_;
  std::vector<MusicEvent> musicEvents_;
  std::vector<std::string> preloaded_;
};

}  // namespace engine
