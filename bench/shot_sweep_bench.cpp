// How the shot plays by hand: one real shot per cell over flick length × release height, and
// over flick length × sideways offset, on the still hoop straight ahead and on a hoop swung to
// the side. Each run prints its scoring maps (S swish, G goal; misses: u never up to the rim's
// height, s short, r off the rim, l long; beside them the flight of each make, 0–9 for
// 1.0–1.9 s) and reports how many flick
// lengths score, the widest band of release heights and the flight time of the makes.
//
//   build/bench/shot_sweep_bench                      # all four maps
//   build/bench/shot_sweep_bench --benchmark_filter=30fps_straight
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/StageHarness.h"

namespace {

// Flick lengths in seconds (rows) and release heights in pixels from the top (columns).
constexpr double FlickSecondsFrom = 1.0 / 30.0, FlickSecondsTo = 0.5;
constexpr int HeightFrom = 60, HeightTo = 840, HeightStep = 20;
constexpr int OffsetFrom = -50, OffsetTo = 50, OffsetStep = 5;

struct Outcome {
  char mark = '.';
  double flight = 0.0;  // release to the lower zone, seconds (makes only)
  bool leftView = false;
};

class Sweep {
 public:
  Sweep(int fps, bool angled) : fps_(fps) {
    h_.engine().FixFrameRate(fps);
    ok_ = h_.Play(starts::Training(1));
    if (!ok_) return;
    ctrl_ = h_.controller();
    if (angled) {
      // Swung on the stage-C arc until the pole's foot stands 5 units to the right.
      engine::Transform& goal = ctrl_->objGoal->transform();
      const glm::vec3 pivot = goal.position() - glm::vec3(0.0f, 0.0f, 20.5f);
      const float a = std::asin(5.0f / 22.5f);
      const glm::quat turn = glm::angleAxis(a, glm::vec3(0.0f, 1.0f, 0.0f));
      goal.SetPosition(pivot + turn * (goal.position() - pivot));
      goal.SetRotation(turn * goal.rotation());
      h_.Frames(2);
    }
  }
  bool ok() const { return ok_; }
  glm::vec2 hoopOnScreen() { return h_.ScreenOf(h_.ringCenter()); }

  // One shot released at `release` (pixels from the top left) after `frames` frames.
  Outcome Shoot(glm::vec2 release, int frames) {
    Outcome out;
    const int goals = ctrl_->numGoal, swishes = ctrl_->numSwish;
    Launcher& l = *h_.launcher();
    const glm::vec2 bottomLeft{release.x, 960.0f - release.y};
    if (!h_.Flick(bottomLeft, frames)) return out;
    engine::Ref<Ball> ball;
    for (const auto& c : l.tfBalls->children())
      if (Ball* b = c->GetComponent<Ball>(); b && b->iSiriNo == l.cntShot - (l.objBall ? 1 : 0)) ball = b;
    const double released = engine::Time::time();
    const engine::Camera& cam = h_.camera();
    const glm::vec3 ring = h_.ringCenter();
    out.mark = 'u';  // never came down through the ring's height: short
    float lastY = -1.0f;
    for (int i = 0; i < fps_ * 6; ++i) {
      h_.Frames(1);
      if (ctrl_->numGoal > goals) {
        out.mark = ctrl_->numSwish > swishes ? 'S' : 'G';
        out.flight = engine::Time::time() - released;
        break;
      }
      if (!ball) break;
      const glm::vec3 p = ball->transform().position();
      if (out.mark == 'u' && lastY >= ring.y && p.y < ring.y) {
        // Where a miss came down past the rim, along the line of the shot.
        const glm::vec2 flat{p.x - l.shotPoint->transform().position().x,
                             p.z - l.shotPoint->transform().position().z};
        const glm::vec2 toRing{ring.x - l.shotPoint->transform().position().x,
                               ring.z - l.shotPoint->transform().position().z};
        const float along = glm::dot(flat, glm::normalize(toRing)) - glm::length(toRing);
        out.mark = along < -1.5f ? 's' : along > 1.5f ? 'l' : 'r';
      }
      lastY = p.y;
      const glm::vec3 v = cam.WorldToViewportPoint(p + glm::vec3(0.0f, 0.45f, 0.0f));
      if (v.y > 1.0f) out.leftView = true;
      // Down past the ring and falling, or rolling on the floor: it is not going in.
      const auto* body = ball->GetComponent<engine::Rigidbody>();
      if (p.y < 1.0f || (p.y < h_.ringCenter().y - 1.5f && body && body->velocity().y < 0.0f)) break;
    }
    if (out.mark != 'G' && out.mark != 'S') out.flight = 0.0;
    if (ball) engine::Destroy(ball->gameObject());
    h_.Frames(1);
    return out;
  }

 private:
  StageHarness h_;
  int fps_;
  bool ok_ = false;
  GameController* ctrl_ = nullptr;
};

// A make's flight at a glance: 0–9 for 1.0–1.9 s, '<' quicker, '>' 2 s or more.
char FlightDigit(const Outcome& o) {
  if (o.mark != 'G' && o.mark != 'S') return ' ';
  if (o.flight < 1.0) return '<';
  if (o.flight >= 2.0) return '>';
  return static_cast<char>('0' + static_cast<int>((o.flight - 1.0) * 10.0));
}

void BM_ShotSweep(benchmark::State& state, int fps, bool angled) {
  int scoringRows = 0, naturalRows = 0, widestBand = 0, makes = 0, swishes = 0, leftView = 0;
  double flight = 0.0;
  for (auto _ : state) {
    Sweep sweep(fps, angled);
    if (!sweep.ok()) {
      state.SkipWithError("stage did not start");
      return;
    }
    const glm::vec2 hoop = sweep.hoopOnScreen();
    const float hoopY = 960.0f - hoop.y;
    const int firstFrames = std::max(1, static_cast<int>(std::lround(FlickSecondsFrom * fps)));
    const int lastFrames = static_cast<int>(std::lround(FlickSecondsTo * fps));
    const int step = fps >= 60 ? 2 : 1;
    std::string heights;
    for (int y = HeightFrom; y <= HeightTo; y += HeightStep)
      heights += std::abs(y - hoopY) < HeightStep / 2.0f ? 'v' : ' ';
    std::printf(
        "\n%d fps, %s hoop on screen at (%.0f, %.0f); release heights %d..%d px from the top, step %d\n", fps,
        angled ? "angled" : "straight", hoop.x, hoopY, HeightFrom, HeightTo, HeightStep);
    std::printf("  frames seconds   %s\n", heights.c_str());
    std::vector<std::pair<int, int>> bestHeight;  // frames, centre of the widest band
    for (int frames = firstFrames; frames <= lastFrames; frames += step) {
      std::string row, flights;
      int run = 0, bestRun = 0, bestEnd = 0;
      for (int y = HeightFrom; y <= HeightTo; y += HeightStep) {
        const Outcome o = sweep.Shoot({hoop.x, static_cast<float>(y)}, frames);
        row += o.mark;
        flights += FlightDigit(o);
        if (o.mark == 'G' || o.mark == 'S') {
          ++makes;
          swishes += o.mark == 'S';
          flight += o.flight;
          leftView += o.leftView;
          if (++run > bestRun) bestRun = run, bestEnd = y;
        } else {
          run = 0;
        }
      }
      const double seconds = static_cast<double>(frames) / fps;
      std::printf("  %6d  %6.3f   %s   %s\n", frames, seconds, row.c_str(), flights.c_str());
      if (bestRun > 0) {
        ++scoringRows;
        if (seconds > 0.099 && seconds < 0.268) ++naturalRows;
        widestBand = std::max(widestBand, bestRun * HeightStep);
        bestHeight.push_back({frames, bestEnd - (bestRun - 1) * HeightStep / 2});
      }
    }
    std::printf("\n  sideways, at the centre of each scoring row: offsets %d..%d px, step %d\n", OffsetFrom,
                OffsetTo, OffsetStep);
    std::string ruler;
    for (int dx = OffsetFrom; dx <= OffsetTo; dx += OffsetStep) ruler += dx == 0 ? '|' : ' ';
    std::printf("  frames height    %s\n", ruler.c_str());
    for (const auto& [frames, y] : bestHeight) {
      std::string row;
      for (int dx = OffsetFrom; dx <= OffsetTo; dx += OffsetStep)
        row += sweep.Shoot({hoop.x + static_cast<float>(dx), static_cast<float>(y)}, frames).mark;
      std::printf("  %6d  %6d    %s\n", frames, y, row.c_str());
    }
    std::fflush(stdout);
  }
  state.counters["scoringRows"] = scoringRows;
  state.counters["naturalRows"] = naturalRows;  // rows of 0.1–0.267 s that score somewhere
  state.counters["widestBandPx"] = widestBand;
  state.counters["swishShare"] = makes ? static_cast<double>(swishes) / makes : 0.0;
  state.counters["flightS"] = makes ? flight / makes : 0.0;
  state.counters["leftView"] = makes ? static_cast<double>(leftView) / makes : 0.0;
}
BENCHMARK_CAPTURE(BM_ShotSweep, 30fps_straight, 30, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ShotSweep, 30fps_angled, 30, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ShotSweep, 60fps_straight, 60, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ShotSweep, 60fps_angled, 60, true)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
