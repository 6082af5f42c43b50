#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace server {

// Wall-clock milliseconds since the Unix epoch. Rand expiry, rate limits and the order of tied
// scores all read time through this, so tests can step it instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t NowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t startMs = 1'700'000'000'000) : nowMs_(startMs) {}
  std::int64_t NowMs() const override { return nowMs_.load(); }
  void AdvanceMs(std::int64_t ms) { nowMs_ += ms; }

 private:
  std::atomic<std::int64_t> nowMs_;
};

}  // namespace server
