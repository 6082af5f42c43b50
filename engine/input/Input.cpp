/*
 * Gathers pointer, text and key events in pending fields and turns them into one frame's state in
 * BeginFrame. The Push calls touch only the pending side and the getters read only the other, so a
 * pushed event shows after the next BeginFrame.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

void Input::Push(const PointerEvent& event) {
  pending_.push_back(event);
}
void Input::PushText(const std::string& utf8) {
  pendingText_ += utf8;
}
void Input::PushComposition(const std::string& utf8) {
  pendingComposition_ = utf8;
  // The flag lets an empty string count as a change, which is how a composition is cleared.
  compositionChanged_ = true;
}
void Input::PushEnter() {
  pendingEnter_ = true;
}
void Input::PushBackspace() {
  ++pendingBackspaces_;
}

void Input::PushScroll(glm::vec2 notches) {
  pendingScroll_ += notches;
}

void Input::PushKey(Key key) {
  pendingKeys_[static_cast<int>(key)] = true;
}

void Input::BeginFrame() {
  downThisFrame_ = upThisFrame_ = false;
  // Touches that ended last frame are gone; the others stand still unless an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;

  for (const auto& e : pending_) {
    if (e.fingerId < 0) {
      mousePosition_ = e.position;
      if (e.action == PointerAction::Down) {
        downThisFrame_ = true;
        held_ = true;
      } else if (e.action == PointerAction::Up && held_) {
        upThisFrame_ = true;
        held_ = false;
      }
      continue;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    if (e.action == PointerAction::Down) {
      // A finger that ended earlier in this batch still counts here, as ended touches leave the
      // list only at the next BeginFrame.
      if (!multiTouchEnabled && !touches_.empty() && it == touches_.end()) continue;
      if (it == touches_.end()) {
        touches_.push_back({e.fingerId, e.position, TouchPhase::Began});
      } else {
        it->position = e.position;
        it->phase = TouchPhase::Began;
      }
    } else if (it != touches_.end()) {
      it->position = e.position;
      if (e.action == PointerAction::Up) {
        it->phase = TouchPhase::Ended;
      } else if (it->phase != TouchPhase::Began) {
        it->phase = TouchPhase::Moved;
      }
    }
  }
  frameEvents_.swap(pending_);
  pending_.clear();

  text_ = std::move(pendingText_);
  pendingText_.clear();
  // Typed text lasts one frame, but a composition stays until another one replaces it.
  if (compositionChanged_) composition_ = std::move(pendingComposition_);
  pendingComposition_.clear();
  compositionChanged_ = false;
  enter_ = std::exchange(pendingEnter_, false);
  backspaces_ = std::exchange(pendingBackspaces_, 0);
  scroll_ = std::exchange(pendingScroll_, glm::vec2(0.0f));
  for (int k = 0; k < KeyCount; ++k) keysDown_[k] = std::exchange(pendingKeys_[k], false);
}

}  // namespace engine
