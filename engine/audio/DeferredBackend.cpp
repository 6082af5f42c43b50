#include "engine/audio/DeferredBackend.h"

#include <chrono>

#include "engine/core/Background.h"
#include "engine/core/Log.h"

namespace engine {

DeferredBackend::DeferredBackend(Opener open) : opening_(InBackground(std::move(open))) {}

// The future's own destructor waits for an opening still under way.
DeferredBackend::~DeferredBackend() = default;

void DeferredBackend::TakeOverWhenOpen() {
  if (!opening_.valid() || opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  Opened opened = opening_.get();
  if (!opened.backend) {
    silent_ = true;
    preloads_.clear();
    Log::Warning("audio: no audio device (" + opened.error + "); running silent");
    return;
  }
  real_ = std::move(opened.backend);
  real_->SetMusicLooping(musicLooping_);
  real_->SetMusicVolume(musicVolume_);
  if (musicClip_) {
    const MusicState state = standIn_.MusicStatus();
    const double position = standIn_.MusicTime();
    real_->SetMusicClip(musicClip_);
    real_->SetMusicTime(position);
    if (state != MusicState::Stopped) real_->PlayMusic();
    if (state == MusicState::Paused) real_->PauseMusic();
  }
}

void DeferredBackend::BeginFrame(std::uint64_t frame, double realTimeSeconds) {
  if (!real_) TakeOverWhenOpen();
  Target().BeginFrame(frame, realTimeSeconds);
  if (real_ && !preloads_.empty()) {
    real_->PreloadEffect(preloads_.front());
    preloads_.erase(preloads_.begin());
  }
}

void DeferredBackend::Update(double realDeltaSeconds) {
  Target().Update(realDeltaSeconds);
}

void DeferredBackend::PreloadEffect(const ClipHandle& clip) {
  // Decoding an effect takes up to a millisecond; a game asks for all of them at its start, so
  // they are spread over the frames even once the device is there. One played before its turn
  // is decoded when played.
  if (!silent_) preloads_.push_back(clip);
}

void DeferredBackend::PlayOneShot(const ClipHandle& clip, float volume) {
  if (real_) real_->PlayOneShot(clip, volume);
}

void DeferredBackend::StopAllEffects() {
  if (real_) real_->StopAllEffects();
}

void DeferredBackend::SetMusicClip(const ClipHandle& clip) {
  musicClip_ = clip;
  Target().SetMusicClip(clip);
}

void DeferredBackend::SetMusicVolume(float volume) {
  musicVolume_ = volume;
  Target().SetMusicVolume(volume);
}

void DeferredBackend::SetMusicLooping(bool looping) {
  musicLooping_ = looping;
  Target().SetMusicLooping(looping);
}

double DeferredBackend::MusicTime() const {
  return Target().MusicTime();
}
void DeferredBackend::SetMusicTime(double seconds) {
  Target().SetMusicTime(seconds);
}
void DeferredBackend::PlayMusic() {
  Target().PlayMusic();
}
void DeferredBackend::StopMusic() {
  Target().StopMusic();
}
void DeferredBackend::PauseMusic() {
  Target().PauseMusic();
}
void DeferredBackend::ResumeMusic() {
  Target().ResumeMusic();
}
MusicState DeferredBackend::MusicStatus() const {
  return Target().MusicStatus();
}

}  // namespace engine
