#pragma once

namespace engine {

class Engine;

// Turns SDL's window, pointer, touch and keyboard events into the engine's input, application
// pause notifications (focus lost/gained, minimised) and quit requests.
class SdlEventPump {
 public:
  explicit SdlEventPump(Engine& engine) : engine_(engine) {}
  void Poll();

 private:
  Engine& engine_;
  bool background_ = false;
};

}  // namespace engine
