#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/DateTime.h"

namespace engine {

// The one source of time for the frame loop and for the device's calendar. Real runs use the
// steady clock and the system's calendar; tests and headless runs use the manual clock, which
// moves only when told to and gives the same frames and the same dates every run.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic real time since the clock was made, in nanoseconds.
  virtual std::int64_t NowNanos() const = 0;
  // The device's local date-time and UTC now.
  virtual DateTime LocalNow() const = 0;
  virtual DateTime UtcNow() const = 0;
  virtual bool IsManual() const = 0;
};

class RealClock final : public Clock {
 public:
  // With a local start the device's calendar begins there and runs with the steady clock
  // (automation that needs a given date); without one it is the system's.
  explicit RealClock(std::optional<DateTime> localStart = std::nullopt, int utcOffsetSeconds = 0);
  std::int64_t NowNanos() const override;
  DateTime LocalNow() const override;
  DateTime UtcNow() const override;
  bool IsManual() const override { return false; }

 private:
  std::int64_t startNanos_;
  std::optional<DateTime> localStart_;
  int utcOffsetSeconds_;
};

class ManualClock final : public Clock {
 public:
  // Local date-time at nanosecond 0; UTC is local minus the offset.
  explicit ManualClock(DateTime localStart = DateTime::FromCivil(2026, 1, 1, 9, 0, 0),
                       int utcOffsetSeconds = 0)
      : localStart_(localStart), utcOffsetSeconds_(utcOffsetSeconds) {}

  void AdvanceNanos(std::int64_t nanos) { nowNanos_ += nanos; }
  void SetNanos(std::int64_t nanos) { nowNanos_ = nanos; }
  void SetLocalStart(DateTime localStart) { localStart_ = localStart; }
  void SetUtcOffsetSeconds(int seconds) { utcOffsetSeconds_ = seconds; }

  std::int64_t NowNanos() const override { return nowNanos_; }
  DateTime LocalNow() const override { return {localStart_.ticks + nowNanos_ / 100}; }
  DateTime UtcNow() const override {
    return {LocalNow().ticks - utcOffsetSeconds_ * DateTime::TicksPerSecond};
  }
  bool IsManual() const override { return true; }

 private:
  std::int64_t nowNanos_ = 0;
  DateTime localStart_;
  int utcOffsetSeconds_;
};

}  // namespace engine
