#pragma once

#include <functional>

namespace engine {

class Engine;

// Turns SDL's window, pointer, touch and keyboard events into the engine's input, application
// pause notifications (focus lost/gained, minimised) and quit requests.
class SdlEventPump {
 public:
  explicit SdlEventPump(Engine& engine) : engine_(engine) {}
  void Poll();

  // Keys the host handles itself (developer overlays), as SDL key codes.
  std::function<void(int key)> onKeyDown;

 private:
  Engine& engine_;
  bool background_ = false;
};

}  // namespace engine
