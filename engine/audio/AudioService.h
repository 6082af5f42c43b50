#pragma once

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineSystem.h"

namespace engine {

class Engine;

// Puts the audio system into the frame loop (it learns the frame and real time before any
// component plays a sound) and makes it reachable for the game's sound manager.
class AudioService final : public EngineSystem {
 public:
  AudioService(Engine& engine, std::unique_ptr<AudioSystem> audio);
  ~AudioService() override;

  // Null while no audio service runs.
  static AudioSystem* Current();

  AudioSystem& audio() { return *audio_; }
  void BeginFrame() override;

 private:
  Engine& engine_;
  std::unique_ptr<AudioSystem> audio_;
};

}  // namespace engine
