#include "engine/audio/SdlMixerBackend.h"

#include "engine/core/Background.h"
#include "engine/audio/AlsaMessages.h"

#include <SDL.h>

#include <chrono>
#include <cmath>

#include "engine/audio/SdlMixerLibrary.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Only a backend that opened uses these: Open loaded the library first.
const mixer::Calls& Mix() {
  static const mixer::Calls* const calls = [] {
    std::string error;
    return mixer::Load(error);
  }();
  return *calls;
}

int ToMixVolume(float volume) {
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

}  // namespace

// The audio subsystem and the open mixer, for exactly as long as the backend lives. The
// subsystem is reference counted by SDL, so the app's own SDL_Init of video is not disturbed.
class SdlMixerBackend::Device {
 public:
  static std::unique_ptr<Device> Open(std::string& error) {
    if (!mixer::Load(error)) return nullptr;
    SilenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("SDL audio: ") + SDL_GetError();
      return nullptr;
    }
    if ((Mix().Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
      Log::Warning(std::string("audio: no Ogg Vorbis support in SDL_mixer: ") + Mix_GetError());
    if (Mix().Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      error = std::string("Mix_OpenAudio: ") + Mix_GetError();
      Mix().Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    Mix().Mix_AllocateChannels(kEffectChannels);
    // SDL chooses its sample converters when the first conversion is built, without a lock: two
    // effects decoded at once on workers could find none and stay silent. Built here once, before
    // any effect is decoded.
    SDL_AudioCVT converters;
    SDL_BuildAudioCVT(&converters, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
    return std::make_unique<Device>();
  }
  ~Device() {
    Mix().Mix_CloseAudio();
    Mix().Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
};

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string& error) {
  auto device = Device::Open(error);
  if (!device) return nullptr;
  return std::make_unique<SdlMixerBackend>(Key{}, std::move(device));
}

SdlMixerBackend::SdlMixerBackend(Key, std::unique_ptr<Device> device) : device_(std::move(device)) {}

SdlMixerBackend::~SdlMixerBackend() {
  Mix().Mix_HaltChannel(-1);
  Mix().Mix_HaltMusic();
  music_.reset();
  pending_.clear();
  chunks_.clear();
}

void SdlMixerBackend::Update(double realDeltaSeconds) {
  clock_ += realDeltaSeconds;
  DropChunksNotNeeded();
  if (timeline_.State() != MusicState::Playing) return;
  if (!Mix().Mix_PlayingMusic()) {
    timeline_.Stop();  // ran to its end
    return;
  }
  const double position = MixerPosition();
  if (position >= 0.0) {
    timeline_.Seek(position);
  } else {
    timeline_.Advance(realDeltaSeconds);
  }
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const ClipHandle& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) {
    if (it->second.clip.lock() == clip) {
      it->second.lastPlayed = clock_;
      return it->second.chunk.get();
    }
    HaltChannelsPlaying(it->second.chunk.get());
    chunks_.erase(it);
  }
  Decoded decoded;
  if (auto p = pending_.find(clip.get()); p != pending_.end()) {
    const bool forThisClip = p->second.clip.lock() == clip;
    if (forThisClip) decoded = p->second.decoded.get();
    pending_.erase(p);
    if (!forThisClip) decoded = Decode(clip->Path());
  } else {
    decoded = Decode(clip->Path());
  }
  if (!decoded.chunk)
    Log::Warning("audio: cannot decode effect '" + clip->Path().string() + "': " + decoded.error);
  Mix_Chunk* raw = decoded.chunk.get();
  chunks_.emplace(clip.get(), CachedChunk{clip, std::move(decoded.chunk), clock_});
  return raw;
}

SdlMixerBackend::Decoded SdlMixerBackend::Decode(const std::filesystem::path& file) {
  Decoded decoded;
  decoded.chunk.reset(Mix().Mix_LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1));
  if (!decoded.chunk) decoded.error = Mix_GetError();
  FitSamples(decoded.chunk.get());
  return decoded;
}

void SdlMixerBackend::FitSamples(Mix_Chunk* chunk) {
  // The decoder converts in a buffer sized for its widest step (float samples, the device's
  // channels) and keeps all of it: a mono 16-bit effect holds four times the bytes it plays.
  if (!chunk || !chunk->allocated || chunk->alen == 0) return;
  if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fitted);
}

void SdlMixerBackend::HaltChannelsPlaying(const Mix_Chunk* chunk) {
  if (!chunk) return;
  for (int channel = 0; channel < kEffectChannels; ++channel) {
    if (Mix().Mix_Playing(channel) && Mix().Mix_GetChunk(channel) == chunk) Mix().Mix_HaltChannel(channel);
  }
}

void SdlMixerBackend::DropChunksNotNeeded() {
  for (auto p = pending_.begin(); p != pending_.end();) {
    if (p->second.clip.expired()) {
      p = pending_.erase(p);
      continue;
    }
    if (p->second.decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++p;
      continue;
    }
    Decoded decoded = p->second.decoded.get();
    if (!decoded.chunk)
      if (const ClipHandle clip = p->second.clip.lock())
        Log::Warning("audio: cannot decode effect '" + clip->Path().string() + "': " + decoded.error);
    if (auto stale = chunks_.find(p->first); stale != chunks_.end()) {
      HaltChannelsPlaying(stale->second.chunk.get());
      chunks_.erase(stale);
    }
    chunks_.emplace(p->first, CachedChunk{p->second.clip, std::move(decoded.chunk), clock_});
    p = pending_.erase(p);
  }
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    // A failed decode stays with its clip, so that the failure is logged once.
    bool inUse = !it->second.clip.expired() &&
                 (!it->second.chunk || clock_ - it->second.lastPlayed < kIdleEffectSeconds);
    for (int channel = 0; !inUse && channel < kEffectChannels; ++channel)
      inUse = Mix().Mix_Playing(channel) && Mix().Mix_GetChunk(channel) == it->second.chunk.get();
    it = inUse ? std::next(it) : chunks_.erase(it);
  }
}

void SdlMixerBackend::PreloadEffect(const ClipHandle& clip) {
  // Decoding converts the samples to the device's format, most of a millisecond an effect:
  // a worker does it, and the first play takes the result (waiting for it if need be).
  if (!clip) return;
  if (auto it = chunks_.find(clip.get()); it != chunks_.end() && it->second.clip.lock() == clip) return;
  if (auto p = pending_.find(clip.get()); p != pending_.end()) {
    if (p->second.clip.lock() == clip) return;
    pending_.erase(p);
  }
  pending_.emplace(clip.get(), PendingChunk{clip, InBackground([file = clip->Path()] {
                                              Decoded decoded = Decode(file);
                                              EndThread();
                                              return decoded;
                                            })});
}

void SdlMixerBackend::PlayOneShot(const ClipHandle& clip, float volume) {
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  int channel = Mix().Mix_GroupAvailable(-1);
  if (channel < 0) {
    // Every channel busy: the oldest effect is the one a player misses least.
    channel = Mix().Mix_GroupOldest(-1);
    if (channel < 0) return;
    Mix().Mix_HaltChannel(channel);
  }
  // The channel is idle, so its volume is in place before its first sample is mixed.
  Mix().Mix_Volume(channel, ToMixVolume(volume));
  if (Mix().Mix_PlayChannelTimed(channel, chunk, 0, -1) < 0)
    Log::Warning("audio: cannot play effect '" + clip->Name() + "': " + Mix_GetError());
}

void SdlMixerBackend::StopAllEffects() {
  Mix().Mix_HaltChannel(-1);
}

void SdlMixerBackend::SetMusicClip(const ClipHandle& clip) {
  if (clip == musicClip_) return;
  Mix().Mix_HaltMusic();
  music_.reset();
  musicClip_ = clip;
  timeline_.Reset(clip ? clip->DurationSeconds() : std::nullopt);
  if (!clip) return;
  music_.reset(Mix().Mix_LoadMUS(clip->Path().c_str()));
  if (!music_) Log::Warning("audio: cannot open music '" + clip->Path().string() + "': " + Mix_GetError());
}

void SdlMixerBackend::SetMusicVolume(float volume) {
  musicVolume_ = volume;
  Mix().Mix_VolumeMusic(ToMixVolume(volume));
}

void SdlMixerBackend::SetMusicLooping(bool looping) {
  if (looping == timeline_.Looping()) return;
  const MusicState state = timeline_.State();
  const double position = MusicTime();
  timeline_.SetLooping(looping);
  // The mixer fixes the loop count when play starts; restart where we are to change it.
  if (state != MusicState::Stopped && StartMusicAt(position) && state == MusicState::Paused)
    Mix().Mix_PauseMusic();
}

double SdlMixerBackend::MixerPosition() const {
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  if (music_) return Mix().Mix_GetMusicPosition(music_.get());
#endif
  return -1.0;
}

double SdlMixerBackend::MusicTime() const {
  if (timeline_.State() != MusicState::Stopped) {
    const double position = MixerPosition();
    if (position >= 0.0) return position;
  }
  return timeline_.Position();
}

void SdlMixerBackend::SetMusicTime(double seconds) {
  timeline_.Seek(seconds);
  if (timeline_.State() == MusicState::Stopped || !music_) return;
  if (Mix().Mix_SetMusicPosition(timeline_.Position()) != 0)
    Log::Warning(std::string("audio: cannot seek the music: ") + Mix_GetError());
}

bool SdlMixerBackend::StartMusicAt(double seconds) {
  Mix().Mix_VolumeMusic(ToMixVolume(musicVolume_));
  const int loops = timeline_.Looping() ? -1 : 1;
  // Starting at the position in one call: a play followed by a seek would let the first
  // buffer from 0 s be heard.
  if (Mix().Mix_FadeInMusicPos(music_.get(), loops, 0, seconds) == 0) return true;
  Log::Warning("audio: cannot start the music at " + std::to_string(seconds) + " s: " + Mix_GetError());
  if (seconds > 0.0 && Mix().Mix_PlayMusic(music_.get(), loops) == 0) {
    timeline_.Seek(0.0);
    return true;
  }
  return false;
}

void SdlMixerBackend::PlayMusic() {
  if (!music_) return;
  switch (timeline_.State()) {
    case MusicState::Playing:
      return;
    case MusicState::Paused:
      Mix().Mix_ResumeMusic();
      timeline_.Resume();
      return;
    case MusicState::Stopped:
      timeline_.Play();
      if (!StartMusicAt(timeline_.Position())) timeline_.Stop();
      return;
  }
}

void SdlMixerBackend::StopMusic() {
  Mix().Mix_HaltMusic();
  timeline_.Stop();
}

void SdlMixerBackend::PauseMusic() {
  if (timeline_.State() != MusicState::Playing) return;
  Mix().Mix_PauseMusic();
  timeline_.Pause();
}

void SdlMixerBackend::ResumeMusic() {
  if (timeline_.State() != MusicState::Paused) return;
  Mix().Mix_ResumeMusic();
  timeline_.Resume();
}

void SdlMixerBackend::ChunkFree::operator()(Mix_Chunk* chunk) const {
  Mix().Mix_FreeChunk(chunk);
}

void SdlMixerBackend::MusicFree::operator()(Mix_Music* music) const {
  Mix().Mix_FreeMusic(music);
}

void SdlMixerBackend::EndThread() {
  SDL_TLSCleanup();
}

}  // namespace engine
