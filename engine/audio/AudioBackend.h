#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class MusicState { Stopped, Playing, Paused };

// What actually makes (or pretends to make) the sound. AudioSystem has already clamped every
// volume to 0..1 and dropped null clips before a call gets here.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view Name() const = 0;
  // Called once per frame before any component runs, so what happens next is tied to a frame.
  virtual void BeginFrame(std::uint64_t frame, double realTimeSeconds) = 0;
  virtual void Update(double realDeltaSeconds) = 0;

  // Decode an effect ahead of its first play so that play does not stall the frame.
  virtual void PreloadEffect(const ClipHandle& clip) = 0;
  virtual void PlayOneShot(const ClipHandle& clip, float volume) = 0;
  virtual void StopAllEffects() = 0;

  // A different clip stops the music and rewinds it; null clears the player.
  virtual void SetMusicClip(const ClipHandle& clip) = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetMusicLooping(bool looping) = 0;
  virtual double MusicTime() const = 0;
  virtual void SetMusicTime(double seconds) = 0;
  // From the current position; a paused player continues; a playing one is left alone.
  virtual void PlayMusic() = 0;
  // Stops and rewinds to 0 s.
  virtual void StopMusic() = 0;
  virtual void PauseMusic() = 0;
  // Only a paused player resumes; a stopped one stays stopped.
  virtual void ResumeMusic() = 0;
  virtual MusicState MusicStatus() const = 0;
};

}  // namespace engine
