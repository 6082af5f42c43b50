/*
 * Drives the audio system from the engine's frame loop and publishes it through one global
 * pointer.
 */
#include "engine/audio/AudioService.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
AudioSystem* currentAudio = nullptr;
}  // namespace

AudioService::AudioService(Engine& engine, std::unique_ptr<AudioSystem> audio)
    : engine_(engine), audio_(std::move(audio)) {
  currentAudio = audio_.get();
  engine_.AddSystem(*this);
}

AudioService::~AudioService() {
  engine_.RemoveSystem(*this);
  // A service made later may have replaced the pointer, so it is cleared only while still ours.
  if (currentAudio == audio_.get()) currentAudio = nullptr;
}

AudioSystem* AudioService::Current() { return currentAudio; }

void AudioService::BeginFrame() {
  const TimeState& t = engine_.timeState();
  audio_->BeginFrame(t.frameCount, Time::Seconds(t.realNanos));
  // Follows BeginFrame so that a track ending here is recorded under the new frame.
  audio_->Update(Time::Seconds(t.deltaRealNanos));
}

}  // namespace engine
