#pragma once

#include <cstdint>

namespace engine {

// The loop's time, kept in integer nanoseconds so that waits and tweens compare exact sums
// (a float sum of 1/60 steps drifts by a frame within seconds).
struct TimeState {
  static constexpr std::int64_t NanosPerSecond = 1'000'000'000;

  std::int64_t gameNanos = 0;       // scaled, stops while timeScale is 0
  std::int64_t realNanos = 0;       // unscaled, since the engine started
  std::int64_t deltaGameNanos = 0;  // this frame
  std::int64_t deltaRealNanos = 0;
  std::int64_t fixedNanos = 0;               // game time of the last fixed step
  std::int64_t fixedStepNanos = 20'000'000;  // 50 physics steps a second
  std::int64_t maxDeltaNanos = 333'333'333;  // a long frame never simulates more than this
  double timeScale = 1.0;
  std::uint64_t frameCount = 0;
  int targetFrameRate = 30;
  bool inFixedStep = false;
};

// Read-only views and the few settings of the running engine's time.
class Time {
 public:
  static constexpr double Epsilon = 1e-6;  // waits end within a microsecond of their goal

  // Game time at this frame (or at this physics step inside FixedUpdate), seconds.
  static double time();
  static double deltaTime();
  static double fixedTime();
  static double fixedDeltaTime();
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double realtimeSinceStartup() { return unscaledTime(); }
  static double timeScale();
  static void SetTimeScale(double scale);
  static std::uint64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  static double Seconds(std::int64_t nanos) { return static_cast<double>(nanos) / TimeState::NanosPerSecond; }
};

}  // namespace engine
