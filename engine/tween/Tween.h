#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {

struct LifeToken;
class Object;

enum class LoopType { Restart, Yoyo };
using TweenHandle = std::uint64_t;

// One running tween or delayed call, configured with the chainable setters right after it was
// made. Keep its handle() rather than the reference: the tween is freed when it ends.
class Tween {
 public:
  Tween& SetEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  Tween& SetDelay(double seconds) {
    delay_ = seconds;
    return *this;
  }
  // loops < 0 repeats for ever; Yoyo plays forward, then back (ping-pong).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return *this;
  }
  // true: runs on real time, unaffected by the time scale (fades of scenes and dialogs).
  Tween& SetUpdate(bool realTime) {
    realTime_ = realTime;
    return *this;
  }
  Tween& SetId(int id) {
    id_ = id;
    return *this;
  }
  // The tween is dropped, without completing, once this object is destroyed.
  Tween& SetLink(const Object& target);
  Tween& OnComplete(std::function<void()> action) {
    onComplete_ = std::move(action);
    return *this;
  }

  TweenHandle handle() const { return handle_; }
  int id() const { return id_; }

 private:
  friend class TweenManager;

  // Set up by the manager: capture the start values when the tween starts, apply eased progress.
  std::function<void()> begin_;
  std::function<void(double eased)> apply_;

  TweenHandle handle_ = 0;
  int id_ = 0;
  Ease ease_ = Ease::OutQuad;
  double delay_ = 0.0;
  double duration_ = 0.0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool realTime_ = false;
  std::shared_ptr<LifeToken> link_;
  bool linked_ = false;
  std::function<void()> onComplete_;

  double elapsed_ = 0.0;  // time since the tween was made, delay included
  int loopsDone_ = 0;
  bool begun_ = false;
  bool finished_ = false;
};

}  // namespace engine
