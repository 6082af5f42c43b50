/*
 * Stands in for a device by writing each request down and letting a MusicTimeline work out where
 * the music would be. Music calls change the timeline first and record afterwards, so an event
 * carries the resulting position. BeginFrame supplies the frame and time for the records that
 * follow.
 */
#include "engine/audio/RecordingBackend.h"

namespace engine {

void RecordingBackend::BeginFrame(std::uint64_t frame, double realTimeSeconds) {
  frame_ = frame;
  realTime_ = realTimeSeconds;
}

void RecordingBackend::Update(double realDeltaSeconds) {
  if (timeline_.Advance(realDeltaSeconds)) Record(MusicAction::Ended, timeline_.Position());
}

void RecordingBackend::PreloadEffect(const ClipHandle& clip) {
  if (clip) preloaded_.push_back(clip->Name());
}

void RecordingBackend::PlayOneShot(const ClipHandle& clip, float volume) {
  // Uses the clip unchecked; AudioSystem drops null clips before they get here.
  effects_.push_back({frame_, clip->Name(), volume, realTime_});
}

void RecordingBackend::SetMusicClip(const ClipHandle& clip) {
  if (clip == musicClip_) return;
  musicClip_ = clip;
  timeline_.Reset(clip ? clip->DurationSeconds() : std::nullopt);
  // musicClip_ is already replaced, so the event names the new clip, or nothing when it was
  // cleared.
  Record(MusicAction::SetClip, 0.0);
}

void RecordingBackend::SetMusicVolume(float volume) {
  Record(MusicAction::SetVolume, volume);
}

void RecordingBackend::SetMusicLooping(bool looping) {
  timeline_.SetLooping(looping);
  Record(MusicAction::SetLooping, looping ? 1.0 : 0.0);
}

void RecordingBackend::SetMusicTime(double seconds) {
  timeline_.Seek(seconds);
  // Records where the seek landed: -5 is written down as 0.
  Record(MusicAction::Seek, timeline_.Position());
}

void RecordingBackend::PlayMusic() {
  if (!musicClip_) return;
  // Play while already playing leaves the position alone but is still recorded, as are pauses and
  // resumes that change nothing.
  if (timeline_.State() != MusicState::Playing) timeline_.Play();
  Record(MusicAction::Play, timeline_.Position());
}

void RecordingBackend::StopMusic() {
  timeline_.Stop();
  Record(MusicAction::Stop, timeline_.Position());
}

void RecordingBackend::PauseMusic() {
  timeline_.Pause();
  Record(MusicAction::Pause, timeline_.Position());
}

void RecordingBackend::ResumeMusic() {
  timeline_.Resume();
  Record(MusicAction::Resume, timeline_.Position());
}

// Only the lists are emptied; the clip, position and playing state carry on.
void RecordingBackend::ClearRecords() {
  effects_.clear();
  musicEvents_.clear();
  preloaded_.clear();
}

void RecordingBackend::Record(MusicAction action, double value) {
  musicEvents_.push_back({frame_, realTime_, action, musicClip_ ? musicClip_->Name() : "", value});
}

}  // namespace engine
