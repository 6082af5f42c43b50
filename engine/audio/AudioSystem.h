#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRecords.h"

namespace engine {

class RecordingBackend;

// The game's one way to make sound: overlapping one-shot effects and a single music player.
// It keeps its own list of the effects played, whatever the backend, so the state dump can list
// them on a desktop run too. Volumes outside 0..1 are clamped; a null clip plays nothing.
class AudioSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The desktop's audio: SDL_mixer on the default device, opened on a worker thread so that the
  // first frame does not wait for it, or silence when there is no device, so a machine without
  // sound still runs the game.
  static std::unique_ptr<AudioSystem> CreateForDevice();
  // Headless runs and tests.
  static std::unique_ptr<AudioSystem> CreateRecording();

  AudioBackend& Backend() { return *backend_; }
  // The backend when it records (headless, tests, no device); null on real sound.
  RecordingBackend* Recording();

  // Null (and one log line) when the file is missing or not WAV/Ogg Vorbis.
  static ClipHandle LoadClip(const std::filesystem::path& path);
  void PreloadEffect(const ClipHandle& clip);

  // The loop calls BeginFrame before any component runs, and Update once per frame.
  void BeginFrame(std::uint64_t frame, double realTimeSeconds);
  void Update(double realDeltaSeconds);
  std::uint64_t Frame() const { return frame_; }

  void PlayOneShot(const ClipHandle& clip, float volume = 1.0f);
  void StopAllEffects();
  const std::vector<PlayedEffect>& PlayedEffects() const { return played_; }
  // Entries dropped from the front of PlayedEffects so that a long session does not grow it
  // without bound.
  std::uint64_t DroppedEffectCount() const { return dropped_; }
  void ClearPlayedEffects();

  void SetMusicClip(ClipHandle clip);
  const ClipHandle& MusicClip() const { return musicClip_; }
  void SetMusicVolume(float volume);
  float MusicVolume() const { return musicVolume_; }
  void SetMusicLooping(bool looping);
  bool MusicLooping() const { return musicLooping_; }
  double MusicTime() const;
  void SetMusicTime(double seconds);
  void PlayMusic();
  void StopMusic();
  void PauseMusic();
  void ResumeMusic();
  bool IsMusicPlaying() const;
  bool IsMusicPaused() const;

  static constexpr std::size_t kMaxPlayedEffects = 1u << 16;

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::uint64_t frame_ = 0;
  double realTime_ = 0.0;
  std::vector<PlayedEffect> played_;
  std::uint64_t dropped_ = 0;
  ClipHandle musicClip_;
  float musicVolume_ = 1.0f;
  bool musicLooping_ = true;
};

}  // namespace engine
