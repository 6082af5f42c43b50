/*
 * Runs tweens as pairs of closures: begin_ reads the start value and apply_ writes an interpolated
 * one. Update passes the frame's time to Advance for each live tween, and Finish closes those that
 * are done. Stopping a tween merely sets finished_; the entries are erased at the end of Update,
 * so indices and references stay valid while callbacks add or kill tweens.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

Tween& TweenManager::Add(std::unique_ptr<Tween> tween) {
  tween->handle_ = nextHandle_++;
  // The tween lives on the heap, so this reference survives growth of the vector while the caller
  // chains setters. Handles count up from 1, which leaves 0 free to mean no tween.
  Tween& ref = *tween;
  tweens_.push_back(std::move(tween));
  return ref;
}

Tween& TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                        double duration) {
  auto t = std::make_unique<Tween>();
  // Shared by both closures: begin_ fills it and apply_ reads it. The getter runs when the delay
  // is over, not here, so the tween starts from wherever the value is by then.
  auto from = std::make_shared<float>(0.0f);
  t->duration_ = duration;
  t->begin_ = [getter = std::move(getter), from] { *from = getter(); };
  t->apply_ = [setter = std::move(setter), from, to](double e) {
    // e may exceed 1 with OutBack: from 10 to 20, e = 1.1 hands 21 to the setter.
    setter(static_cast<float>(*from + (to - *from) * e));
  };
  return Add(std::move(t));
}

Tween& TweenManager::To(std::function<glm::vec3()> getter, std::function<void(const glm::vec3&)> setter,
                        const glm::vec3& to, double duration) {
  auto t = std::make_unique<Tween>();
  auto from = std::make_shared<glm::vec3>(0.0f);
  t->duration_ = duration;
  t->begin_ = [getter = std::move(getter), from] { *from = getter(); };
  t->apply_ = [setter = std::move(setter), from, to](double e) {
    setter(*from + (to - *from) * static_cast<float>(e));
  };
  return Add(std::move(t));
}

Tween& TweenManager::Value(float from, float to, double duration, std::function<void(float)> setter) {
  return To([from] { return from; }, std::move(setter), to, duration);
}

Tween& TweenManager::DelayedCall(double delay, std::function<void()> action) {
  // duration_ stays 0, so Advance reports the tween done on the first step that reaches the delay,
  // and Finish then runs the action.
  auto t = std::make_unique<Tween>();
  t->delay_ = delay;
  t->ease_ = Ease::Linear;
  t->onComplete_ = std::move(action);
  return Add(std::move(t));
}

Tween& TweenManager::Move(Transform& tf, const glm::vec3& to, double duration) {
  // The closures test the reference themselves because Stop can call them without the link check
  // that Advance makes.
  Ref<Transform> ref(tf);
  return To([ref] { return ref ? ref->position() : glm::vec3(0.0f); },
            [ref](const glm::vec3& v) {
              if (ref) ref->SetPosition(v);
            },
            to, duration)
      .SetLink(tf);
}

Tween& TweenManager::LocalMove(Transform& tf, const glm::vec3& to, double duration) {
  Ref<Transform> ref(tf);
  return To([ref] { return ref ? ref->localPosition() : glm::vec3(0.0f); },
            [ref](const glm::vec3& v) {
              if (ref) ref->SetLocalPosition(v);
            },
            to, duration)
      .SetLink(tf);
}

Tween& TweenManager::Scale(Transform& tf, const glm::vec3& to, double duration) {
  Ref<Transform> ref(tf);
  return To([ref] { return ref ? ref->localScale() : glm::vec3(1.0f); },
            [ref](const glm::vec3& v) {
              if (ref) ref->SetLocalScale(v);
            },
            to, duration)
      .SetLink(tf);
}

Tween& TweenManager::Rotate(Transform& tf, const glm::vec3& eulerDegrees, double duration) {
  // Rotations interpolate in euler angles from the current ones, which is what a spin wants.
  Ref<Transform> ref(tf);
  // The target is an end angle, not an offset, and no shorter way round is sought: from 90 to 720
  // turns through 630 degrees.
  return To([ref] { return ref ? ref->eulerAngles() : glm::vec3(0.0f); },
            [ref](const glm::vec3& v) {
              if (ref) ref->SetEulerAngles(v);
            },
            eulerDegrees, duration)
      .SetLink(tf);
}

void TweenManager::Finish(Tween& t, bool runCompletion) {
  // Marked before the action runs, so an action that kills its own id or handle passes over this
  // tween and cannot complete it twice.
  t.finished_ = true;
  if (runCompletion && t.onComplete_) {
    // Moved into a local, so the closure being run no longer belongs to the tween.
    auto action = std::move(t.onComplete_);
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error(std::string("tween completion failed: ") + e.what());
    }
  }
}

void TweenManager::Stop(Tween& t, bool complete) {
  if (complete) {
    // A tween still in its delay has not read its start value; without this, apply_ would
    // interpolate from the zero it was created with.
    if (!t.begun_ && t.begin_) t.begin_();
    if (t.apply_) t.apply_(EndProgress(t));
  }
  Finish(t, complete);
}

// Progress at which a completed tween comes to rest: Yoyo with 2 loops gives 0, with 3 loops 1,
// and an endless one 1. Easing can be left out because it maps 0 and 1 to themselves.
double TweenManager::EndProgress(const Tween& t) {
  // An even number of ping-pong loops ends where it started.
  return t.loopType_ == LoopType::Yoyo && t.loops_ > 0 && t.loops_ % 2 == 0 ? 0.0 : 1.0;
}

// Tweens that were not given an id carry 0, so Kill(0) stops all of those.
int TweenManager::Kill(int id, bool complete) {
  int n = 0;
  // Goes by index and rereads the size, because a completion run by Stop may add tweens and
  // reallocate the vector.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i]->finished_ || tweens_[i]->id_ != id) continue;
    Stop(*tweens_[i], complete);
    ++n;
  }
  return n;
}

bool TweenManager::Kill(TweenHandle handle, bool complete) {
  for (std::size_t i = 0; i < tweens_.size(); ++i)
    if (tweens_[i]->handle_ == handle && !tweens_[i]->finished_) {
      Stop(*tweens_[i], complete);
      return true;
    }
  return false;
}

int TweenManager::KillLinkedTo(const Object& target) {
  int n = 0;
  // Iterators are fine here: Finish without completion runs no callback, so the vector cannot
  // change during the loop.
  for (auto& t : tweens_)
    if (!t->finished_ && t->linked_ && t->link_ == target.Life()) {
      Finish(*t, false);
      ++n;
    }
  return n;
}

void TweenManager::KillAll() {
  // Runs no completions; the memory is released by the sweep in the next Update.
  for (auto& t : tweens_) t->finished_ = true;
}

bool TweenManager::IsTweening(int id) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [id](const auto& t) { return !t->finished_ && t->id_ == id; });
}

bool TweenManager::IsRunning(TweenHandle handle) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [handle](const auto& t) { return !t->finished_ && t->handle_ == handle; });
}

std::size_t TweenManager::Count() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->finished_; }));
}

bool TweenManager::Advance(Tween& t, double delta) {
  if (t.linked_ && (!t.link_ || !t.link_->alive)) return true;  // its object is gone: drop quietly
  t.elapsed_ += delta;
  double active = t.elapsed_ - t.delay_;
  // The tolerance keeps rounding from pushing the start back by a frame. It can let a slightly
  // negative time through, which is raised to 0 below.
  if (active + Time::Epsilon < 0.0) return false;
  if (!t.begun_) {
    t.begun_ = true;
    if (t.begin_) t.begin_();
  }
  active = std::max(active, 0.0);
  // Handled apart to avoid dividing by zero; the end value is applied once, whatever the loop
  // settings.
  if (t.duration_ <= 0.0) {
    if (t.apply_) t.apply_(1.0);
    return true;
  }
  // Whole loops that have passed, then the position inside the current one.
  const double loopsPassed = (active + Time::Epsilon) / t.duration_;
  // For a duration of 0.5 and 1.2 seconds active, loopsPassed is 2.4: two whole loops, and 0.4 of
  // the way through the third.
  const int whole = static_cast<int>(loopsPassed);
  if (t.loops_ >= 0 && whole >= t.loops_) {
    if (t.apply_) t.apply_(EndProgress(t));
    return true;
  }
  // The tolerance may count a loop as passed a moment early, which makes the difference slightly
  // negative; the clamp turns that into 0.
  double progress = std::clamp(active / t.duration_ - whole, 0.0, 1.0);
  // Odd loops run backwards. Reversing before the easing makes the way back retrace the same
  // curve.
  if (t.loopType_ == LoopType::Yoyo && whole % 2 == 1) progress = 1.0 - progress;
  if (t.apply_) t.apply_(EvaluateEase(t.ease_, progress));
  t.loopsDone_ = whole;
  return false;
}

void TweenManager::Update(double gameDelta, double realDelta) {
  // Tweens made by a completion run from the next frame on.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count && i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (t.finished_) continue;
    bool done = false;
    try {
      done = Advance(t, t.realTime_ ? realDelta : gameDelta);
    } catch (const std::exception& e) {
      Log::Error(std::string("tween failed: ") + e.what());
      // A tween whose callback threw is ended too, so it does not fail again next frame, and the
      // others still get their step.
      done = true;
    }
    if (done) {
      // Tested again after the step, since a setter may have destroyed the linked object; the
      // completion is then left out.
      const bool dropped = t.linked_ && (!t.link_ || !t.link_->alive);
      Finish(*tweens_[i], !dropped);
    }
  }
  std::erase_if(tweens_, [](const auto& t) { return t->finished_; });
}

}  // namespace engine
