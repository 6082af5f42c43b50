#pragma once

// A person's flick as timed pointer events: a press on the ball, a short still hold, a few moves
// along an accelerating, slightly bowed stroke, and the release near the point aimed at. The
// events carry times in seconds on the game clock; whatever the frame rate, each frame sees the
// events due by its end, as a real pointer's would. Shared by the gameplay tests and the
// hand-play benchmark.
#include <cmath>
#include <algorithm>
#include <functional>
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "StageHarness.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/input/Input.h"

namespace human {

// How steady a hand is: the spread of the release point around its aim (pixels, each way) and
// the flick lengths it uses (seconds from the first movement to the release).
struct Hand {
  const char* name;
  float sidewaysPx, upDownPx;
  float flickFrom, flickTo;
};
inline constexpr Hand Careful{"careful", 8.0f, 40.0f, 0.10f, 0.25f};
inline constexpr Hand Casual{"casual", 20.0f, 60.0f, 0.08f, 0.30f};
inline constexpr Hand Sloppy{"sloppy", 40.0f, 110.0f, 0.06f, 0.40f};

struct TimedEvent {
  double at;  // game time
  engine::PointerAction action;
  glm::vec2 position;  // bottom-left pixels
};

// One flick's plan, drawn from a hand.
struct Flick {
  double hold = 0.08;   // pressed and still before the first movement
  double length = 0.2;  // first movement to release
  int moves = 4;
  float bowPx = 12.0f;
  glm::vec2 spread{0.0f};  // release minus aim
};

inline Flick Draw(const Hand& hand, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Flick f;
  f.hold = 0.04 + 0.08 * u(rng);
  f.length = hand.flickFrom + (hand.flickTo - hand.flickFrom) * u(rng);
  f.moves = 3 + static_cast<int>(u(rng) * 3.999f);
  f.bowPx = (u(rng) < 0.5f ? -1.0f : 1.0f) * (6.0f + 18.0f * u(rng));
  f.spread = {hand.sidewaysPx * (2.0f * u(rng) - 1.0f), hand.upDownPx * (2.0f * u(rng) - 1.0f)};
  return f;
}

// The stroke from `press` to `release`, pressed at `start`.
inline std::vector<TimedEvent> Stroke(const Flick& f, glm::vec2 press, glm::vec2 release, double start) {
  std::vector<TimedEvent> events;
  events.push_back({start, engine::PointerAction::Down, press});
  const glm::vec2 along = release - press;
  const float length = glm::length(along);
  const glm::vec2 side = length > 0.0f ? glm::vec2(-along.y, along.x) / length : glm::vec2(0.0f);
  const double first = start + f.hold;
  for (int k = 0; k < f.moves; ++k) {
    // The finger speeds up along the stroke; the bow is widest halfway.
    const float u = static_cast<float>(k + 1) / static_cast<float>(f.moves + 1);
    const float s = std::pow(u, 1.6f);
    const glm::vec2 p = press + along * s + side * (f.bowPx * std::sin(3.14159265f * s));
    events.push_back({first + f.length * k / f.moves, engine::PointerAction::Move, p});
  }
  events.push_back({first + f.length, engine::PointerAction::Move, release});
  events.push_back({first + f.length, engine::PointerAction::Up, release});
  return events;
}

inline double ReleaseTime(const Flick& f, double start) { return start + f.hold + f.length; }

// Feeds timed events to the game frame by frame: each frame gets the events due by its time.
class Pointer {
 public:
  explicit Pointer(StageHarness& h) : h_(h) {}
  void Add(const std::vector<TimedEvent>& events) { pending_.insert(pending_.end(), events.begin(), events.end()); }
  bool idle() const { return pending_.empty(); }
  void Frame() {
    const double next = engine::Time::time() + 1.0 / h_.engine().frameRate() + 1e-9;
    std::size_t i = 0;
    for (; i < pending_.size() && pending_[i].at <= next; ++i) h_.Push(pending_[i].action, pending_[i].position);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
    h_.Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

 private:
  StageHarness& h_;
  std::vector<TimedEvent> pending_;
};

// Where the course's hoop is at each frame of a run in which nobody shoots: the hoop's path
// depends only on the time since play started, so a second run can look ahead in it.
class HoopTrack {
 public:
  HoopTrack(const AutomationStart& start, int fps, double seconds) : fps_(fps) {
    StageHarness h;
    h.engine().FixFrameRate(fps);
    if (!h.Play(start)) return;
    t0_ = engine::Time::time();
    const int frames = static_cast<int>(seconds * fps);
    for (int i = 0; i < frames && h.controller(); ++i) {
      ring_.push_back(h.ringCenter());
      h.Frames(1);
    }
  }
  glm::vec3 At(double t) const {
    if (ring_.empty()) return glm::vec3(0.0f);
    const long i = std::lround((t - t0_) * fps_);
    return ring_[static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(ring_.size()) - 1))];
  }

 private:
  int fps_;
  double t0_ = 0.0;
  std::vector<glm::vec3> ring_;
};

// One person at the launcher.
class Player {
 public:
  Player(StageHarness& h, const human::Hand& hand, std::uint32_t seed)
      : h_(h), pointer_(h), hand_(hand), rng_(seed) {}

  // The longest one shot and its follow can take: the reaction, the hold, the slowest flick and
  // the ball's six seconds at most.
  static constexpr double LongestShotSeconds = 0.45 + 0.12 + 0.4 + 6.0 + 0.5;

  // Waits for the ready ball, takes a moment, and flicks it at the ring `aheadOf(releaseTime)`
  // says. Returns the ball shot (null when none got ready).
  engine::Ref<Ball> Shoot(const std::function<glm::vec3(double)>& ringAt) {
    Launcher* l = h_.launcher();
    if (!h_.Until([l] { return l->state == LauncherState::Ready && l->objBall; }, 400)) return {};
    std::uniform_real_distribution<double> react(0.15, 0.45);
    const double start = engine::Time::time() + react(rng_);
    const human::Flick f = human::Draw(hand_, rng_);
    const glm::vec2 aim = h_.ScreenOf(ringAt(human::ReleaseTime(f, start)));
    const glm::vec2 press = h_.ScreenOf(l->objBall->transform().position());
    pointer_.Add(human::Stroke(f, press, aim + f.spread, start));
    engine::Ref<Ball> ball = l->objBall;
    while (!pointer_.idle()) pointer_.Frame();
    pointer_.Frame();
    // Shot: the launcher let go of it, and it flies on the layer of the balls in play.
    if (!ball || ball.Get() == l->objBall.Get() || ball->gameObject().IsDestroyQueued() ||
        ball->gameObject().layer() != engine::LayerOf("Ball"))
      return {};
    return ball;
  }

  // Steps until the ball went through a ring or is plainly not going to: rolling on the floor,
  // or falling below `ringY` well past its height.
  void Follow(engine::Ref<Ball> ball, float ringY, const std::function<bool()>& scored) {
    for (int i = 0; i < h_.engine().frameRate() * 6 && ball; ++i) {
      h_.Frames(1);
      if (scored()) break;
      if (!ball) break;
      const glm::vec3 p = ball->transform().position();
      const auto* body = ball->GetComponent<engine::Rigidbody>();
      if (p.y < 1.0f || (p.y < ringY - 1.5f && body && body->velocity().y < 0.0f)) break;
    }
    if (ball) engine::Destroy(ball->gameObject());
    h_.Frames(1);
  }

 private:
  StageHarness& h_;
  human::Pointer pointer_;
  human::Hand hand_;
  std::mt19937 rng_;
};

}  // namespace human
