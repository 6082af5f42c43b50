#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace engine {

// The time one frame may give to getting a held scene ready behind the fade: writing its texts,
// painting and uploading its pictures, the renderer's warm-up draw. Every system doing such work
// draws on the same budget, so that together they stay within it instead of each taking its own
// share of the same frame. The first piece of work in a frame always runs, so the preparation
// never stalls; a piece that outlasts the budget ends the frame's preparation.
class PreparationBudget {
 public:
  using Nanos = std::chrono::nanoseconds;
  // Measured on the wall clock whatever clock drives the game: the budget is about real frames.
  using Now = std::function<Nanos()>;

  // Without a limit everything is prepared at the first chance, and nothing is measured: a run
  // without a window, or on the manual clock, has no frames a player sees and must go the same
  // way on any machine, however loaded (a frame shown later shifts all that follows).
  static constexpr Nanos Unlimited = Nanos::max();

  explicit PreparationBudget(Nanos perFrame = Unlimited, Now now = SteadyNow)
      : perFrame_(perFrame), now_(std::move(now)) {}

  void SetPerFrame(Nanos perFrame) { perFrame_ = perFrame; }
  bool limited() const { return perFrame_ != Unlimited; }
  void NewFrame() {
    spent_ = Nanos::zero();
    pieces_ = 0;
  }
  bool Left() const { return spent_ < perFrame_; }
  Nanos spent() const { return spent_; }
  // True until a piece of preparation has run in this frame.
  bool untouched() const { return pieces_ == 0; }

  // Runs one piece of preparation and counts its time (only when there is a limit to keep).
  template <class F>
  void Spend(F&& work) {
    ++pieces_;
    if (!limited()) return std::forward<F>(work)();
    const Nanos start = now_();
    std::forward<F>(work)();
    spent_ += now_() - start;
  }

 private:
  static Nanos SteadyNow() {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
  }

  Nanos perFrame_;
  Now now_;
  Nanos spent_{0};
  int pieces_ = 0;
};

}  // namespace engine
