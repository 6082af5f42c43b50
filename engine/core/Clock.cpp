/*
 * Elapsed time comes from the steady clock, counted from construction. Dates come from the system
 * calendar unless a local start was given; then both local time and UTC follow from that start
 * plus the elapsed time.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {
std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double SystemUnixSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock(std::optional<DateTime> localStart, int utcOffsetSeconds)
    : startNanos_(SteadyNanos()), localStart_(localStart), utcOffsetSeconds_(utcOffsetSeconds) {}

std::int64_t RealClock::NowNanos() const {
  return SteadyNanos() - startNanos_;
}

DateTime RealClock::UtcNow() const {
  if (localStart_) return {LocalNow().ticks - utcOffsetSeconds_ * DateTime::TicksPerSecond};
  return DateTime::FromUnixSeconds(SystemUnixSeconds());
}

DateTime RealClock::LocalNow() const {
  // A tick is 100 ns: one second elapsed, 1,000,000,000 ns, adds 10,000,000 ticks.
  if (localStart_) return {localStart_->ticks + NowNanos() / 100};
  const double now = SystemUnixSeconds();
  std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is seconds east of UTC, so at UTC+2 this adds 7200.
  return DateTime::FromUnixSeconds(now + static_cast<double>(local.tm_gmtoff));
}

}  // namespace engine
