/*
 * Checks the game's sound requests and passes them to one backend. The clip, volume and looping
 * flag are remembered here, while the music's position and status are asked of the backend each
 * time. BeginFrame stores the frame and real time that later effects are stamped with, so it has
 * to run before anything plays in a frame.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/DeferredBackend.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The finite test comes first because std::clamp would let NaN through. Infinity also becomes 0,
// so a broken value is silent rather than full volume.
float ClampVolume(float volume) {
  if (!std::isfinite(volume)) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

AudioSystem::~AudioSystem() = default;

std::unique_ptr<AudioSystem> AudioSystem::CreateForDevice() {
  // The lambda runs on DeferredBackend's worker thread. If it returns a null backend,
  // DeferredBackend logs opened.error and runs silent.
  return std::make_unique<AudioSystem>(std::make_unique<DeferredBackend>([] {
    DeferredBackend::Opened opened;
    opened.backend = SdlMixerBackend::Open(opened.error);
    SdlMixerBackend::EndThread();  // the opening runs on a worker thread of its own
    return opened;
  }));
}

std::unique_ptr<AudioSystem> AudioSystem::CreateRecording() {
  return std::make_unique<AudioSystem>(std::make_unique<RecordingBackend>());
}

RecordingBackend* AudioSystem::Recording() {
  return dynamic_cast<RecordingBackend*>(backend_.get());
}

ClipHandle AudioSystem::LoadClip(const std::filesystem::path& path) {
  return AudioClip::Load(path);
}

void AudioSystem::PreloadEffect(const ClipHandle& clip) {
  if (clip) backend_->PreloadEffect(clip);
}

void AudioSystem::BeginFrame(std::uint64_t frame, double realTimeSeconds) {
  frame_ = frame;
  realTime_ = realTimeSeconds;
  backend_->BeginFrame(frame, realTimeSeconds);
}

void AudioSystem::Update(double realDeltaSeconds) {
  // A NaN, infinite or negative step counts as no time passed, so the music position cannot jump
  // or run backwards.
  if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0.0) realDeltaSeconds = 0.0;
  backend_->Update(realDeltaSeconds);
}

void AudioSystem::PlayOneShot(const ClipHandle& clip, float volume) {
  if (!clip) return;
  volume = ClampVolume(volume);
  // At 65536 entries the oldest 32768 go in one erase, so the cost of shifting the vector is paid
  // rarely instead of on each further effect. An entry's index plus dropped_ stays the same across
  // such a drop, until ClearPlayedEffects resets both.
  if (played_.size() >= kMaxPlayedEffects) {
    const std::size_t drop = kMaxPlayedEffects / 2;
    played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }
  played_.push_back({frame_, clip->Name(), volume, realTime_});
  backend_->PlayOneShot(clip, volume);
}

void AudioSystem::StopAllEffects() {
  backend_->StopAllEffects();
}

void AudioSystem::ClearPlayedEffects() {
  played_.clear();
  dropped_ = 0;
}

void AudioSystem::SetMusicClip(ClipHandle clip) {
  // Handles are compared by pointer: setting the same one again leaves the music running, but a
  // second load of the same file counts as a different clip and restarts it.
  if (clip == musicClip_) return;
  musicClip_ = std::move(clip);
  backend_->SetMusicClip(musicClip_);
}

void AudioSystem::SetMusicVolume(float volume) {
  musicVolume_ = ClampVolume(volume);
  backend_->SetMusicVolume(musicVolume_);
}

void AudioSystem::SetMusicLooping(bool looping) {
  musicLooping_ = looping;
  backend_->SetMusicLooping(looping);
}

double AudioSystem::MusicTime() const {
  return backend_->MusicTime();
}

void AudioSystem::SetMusicTime(double seconds) {
  backend_->SetMusicTime(seconds);
}

void AudioSystem::PlayMusic() {
  if (musicClip_) backend_->PlayMusic();
}

void AudioSystem::StopMusic() {
  backend_->StopMusic();
}
void AudioSystem::PauseMusic() {
  backend_->PauseMusic();
}
void AudioSystem::ResumeMusic() {
  backend_->ResumeMusic();
}

bool AudioSystem::IsMusicPlaying() const {
  return backend_->MusicStatus() == MusicState::Playing;
}

bool AudioSystem::IsMusicPaused() const {
  return backend_->MusicStatus() == MusicState::Paused;
}

}  // namespace engine
