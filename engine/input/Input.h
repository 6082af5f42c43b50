#pragma once

#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class PointerAction { Down, Move, Up };

// One raw pointer event, in screen pixels with the origin at the bottom left. fingerId -1 is the
// mouse (the primary pointer); touches carry their finger id.
struct PointerEvent {
  PointerAction action = PointerAction::Move;
  glm::vec2 position{0.0f};
  int fingerId = -1;
};

// The keys the game answers besides typing: Escape backs out (pauses, closes the top dialog),
// Return and Space press a dialog's emphasised button, F3 and F11 belong to the window.
enum class Key { Escape, Return, Space, F3, F11 };
inline constexpr int KeyCount = 5;

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// The pointer and keyboard state of the current frame. Events arrive at any time (from SDL or an
// input script) and take effect together at the start of the next frame, so every component sees
// the same state for a whole frame. A press and a release inside one frame are both reported.
class Input {
 public:
  void Push(const PointerEvent& event);
  void PushText(const std::string& utf8);
  void PushComposition(const std::string& utf8);
  void PushEnter();
  void PushBackspace();
  // Wheel notches: positive y rolls away from the player (up a list), positive x to the right.
  void PushScroll(glm::vec2 notches);
  void PushKey(Key key);

  void BeginFrame();

  // The primary pointer (button 0 only).
  bool GetMouseButtonDown(int button = 0) const { return button == 0 && downThisFrame_; }
  bool GetMouseButton(int button = 0) const { return button == 0 && held_; }
  bool GetMouseButtonUp(int button = 0) const { return button == 0 && upThisFrame_; }
  glm::vec2 mousePosition() const { return mousePosition_; }
  // Wheel notches rolled this frame.
  glm::vec2 mouseScrollDelta() const { return scroll_; }

  // With multi-touch off only the first finger is reported.
  bool multiTouchEnabled = true;
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(index); }
  const std::vector<Touch>& touches() const { return touches_; }

  // Text typed this frame (UTF-8), the IME composition in progress, and edit keys.
  const std::string& textInput() const { return text_; }
  const std::string& compositionText() const { return composition_; }
  bool enterPressed() const { return enter_; }
  int backspaceCount() const { return backspaces_; }
  // The key went down this frame.
  bool GetKeyDown(Key key) const { return keysDown_[static_cast<int>(key)]; }
  // The pointer events this frame took, in the order they came (what a replay of it feeds).
  const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }

 private:
  std::vector<PointerEvent> pending_;
  std::vector<PointerEvent> frameEvents_;
  std::string pendingText_, pendingComposition_;
  bool compositionChanged_ = false;
  bool pendingEnter_ = false;
  int pendingBackspaces_ = 0;
  glm::vec2 pendingScroll_{0.0f};
  glm::vec2 scroll_{0.0f};
  bool pendingKeys_[KeyCount] = {};
  bool keysDown_[KeyCount] = {};

  bool downThisFrame_ = false, upThisFrame_ = false, held_ = false;
  glm::vec2 mousePosition_{0.0f};
  std::vector<Touch> touches_;
  std::string text_, composition_;
  bool enter_ = false;
  int backspaces_ = 0;
};

}  // namespace engine
