#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace engine {

// A timed list of input and automation commands, one a line: "T command args", T in seconds
// since start on the frame clock. Pointer coordinates are pixels with the origin at the top left,
// as a screenshot shows them.
struct ScriptCommand {
  enum class Kind {
    Down,
    Move,
    Up,
    Wheel,
    Tap,
    Text,
    Enter,
    Background,
    Foreground,
    Close,
    Key,
    Resize,
    Dump,
    Screenshot
  };
  double time = 0.0;
  Kind kind = Kind::Move;
  glm::vec2 point{0.0f};  // pointer position, or the new screen size of a resize
  Key key = Key::Escape;
  float notches = 0.0f;  // wheel: positive rolls away from the player (up a list)
  std::string argument;  // UI object name, text, or file
  int line = 0;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // in time order (stable for equal times)
  std::string error;                    // "line N: what is wrong", empty when fine
  bool ok() const { return error.empty(); }
};

ParsedScript ParseInputScript(const std::string& text);

// Where the commands go. Missing actions make their commands log and do nothing.
struct ScriptActions {
  Input* input = nullptr;
  // The screen's height now, to turn top-left coordinates into bottom-left ones.
  std::function<int()> screenHeight;
  // Centre of the active UI object of that name, bottom-left pixels.
  std::function<std::optional<glm::vec2>(const std::string& name)> locateUi;
  std::function<void(bool background)> applicationPause;
  // The player closes the window.
  std::function<void()> close;
  // Changes the screen (or window) size, as a player resizing the window does.
  std::function<void(int width, int height)> resize;
  std::function<void(const std::string& file)> dump;
  std::function<void(const std::string& file)> screenshot;
};

class ScriptRunner {
 public:
  ScriptRunner(ParsedScript script, ScriptActions actions);
  // Carry out every command due at `now` seconds. Called once a frame, before the frame runs.
  void Apply(double now);
  // Dumps and screenshots due in this frame show its result, so they run once it has run.
  void AfterFrame();
  bool finished() const { return next_ >= script_.commands.size() && !pendingTapUp_; }
  // A dump or a screenshot waits for the end of the frame running now.
  bool waitsForFrame() const { return !afterFrame_.empty(); }

 private:
  glm::vec2 FromTopLeft(glm::vec2 p) const {
    return {p.x, static_cast<float>(actions_.screenHeight ? actions_.screenHeight() : 0) - p.y};
  }
  void Run(const ScriptCommand& command);

  ParsedScript script_;
  ScriptActions actions_;
  std::size_t next_ = 0;
  std::optional<glm::vec2> pendingTapUp_;  // a tap releases on the frame after its press
  std::vector<ScriptCommand> afterFrame_;
};

}  // namespace engine
