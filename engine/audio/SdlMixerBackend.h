#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MusicTimeline.h"

namespace engine {

// Real sound through SDL_mixer: effects as chunks on a pool of channels, music streamed.
// Music should be Ogg Vorbis: the mixer seeks it to the exact sample, WAV only to whole seconds.
class SdlMixerBackend final : public AudioBackend {
 public:
  static constexpr int kEffectChannels = 32;
  // A decoded effect that has not played for this long gives its samples back, unless it is
  // playing: a course plays about half of the game's effects, and those at a stage's end come
  // back a stage later. Its next play decodes it again, a fraction of a millisecond.
  static constexpr double kIdleEffectSeconds = 20.0;

  // Opens the default audio device. Null, with the reason in `error`, when there is none.
  static std::unique_ptr<SdlMixerBackend> Open(std::string& error);
  // For a thread SDL did not start, once it is done with SDL: frees what SDL keeps per thread
  // (its error text), which otherwise outlives the thread.
  static void EndThread();

 private:
  class Device;
  struct Key {
    explicit Key() = default;
  };

 public:
  // Only Open makes one: the key is private.
  SdlMixerBackend(Key, std::unique_ptr<Device> device);
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  std::string_view Name() const override { return "sdl_mixer"; }
  void BeginFrame(std::uint64_t, double) override {}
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
  MusicState MusicStatus() const override { return timeline_.State(); }

  // Effects holding decoded samples (not counting preloads still being decoded).
  std::size_t DecodedEffectCount() const { return chunks_.size(); }

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct MusicFree {
    void operator()(Mix_Music* music) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
  using MusicPtr = std::unique_ptr<Mix_Music, MusicFree>;
  // Decoded effects, keyed by clip. The weak pointer tells a clip that has gone (and whose
  // address may be reused) from the one the chunk was made for.
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;
    ChunkPtr chunk;           // null when decoding failed, so the failure is logged once
    double lastPlayed = 0.0;  // on clock_
  };

  // What decoding an effect gave: the chunk, or null and why.
  struct Decoded {
    ChunkPtr chunk;
    std::string error;
  };
  // An effect asked to be preloaded, being decoded on a worker thread.
  struct PendingChunk {
    std::weak_ptr<const AudioClip> clip;
    std::future<Decoded> decoded;
  };

  Mix_Chunk* ChunkFor(const ClipHandle& clip);
  static Decoded Decode(const std::filesystem::path& file);
  static void FitSamples(Mix_Chunk* chunk);
  void HaltChannelsPlaying(const Mix_Chunk* chunk);
  // Lets go of the samples of effects whose clip is gone or that stayed idle too long, and takes
  // in finished preloads so that they age like the rest.
  void DropChunksNotNeeded();
  bool StartMusicAt(double seconds);
  double MixerPosition() const;

  // Declared first so that it closes the device after every chunk and the music are freed.
  std::unique_ptr<Device> device_;
  std::unordered_map<const AudioClip*, CachedChunk> chunks_;
  // Destroyed before the chunks and the device: a decode still under way is waited for.
  std::unordered_map<const AudioClip*, PendingChunk> pending_;
  ClipHandle musicClip_;
  MusicPtr music_;
  MusicTimeline timeline_;
  float musicVolume_ = 1.0f;
  double clock_ = 0.0;  // real seconds of Update calls
};

}  // namespace engine
