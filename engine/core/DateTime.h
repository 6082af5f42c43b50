#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A calendar date-time as a count of 100-nanosecond ticks since 0001-01-01 00:00:00, the way
// stored date-times are kept. It carries no zone: whether a value is local or UTC is the
// caller's knowledge.
struct DateTime {
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerDay = TicksPerSecond * 86'400;

  std::int64_t ticks = 0;

  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // "YYYY-MM-DDTHH:MM:SS"; nullopt when malformed or out of range.
  static std::optional<DateTime> Parse(std::string_view text);
  // Seconds since 1970-01-01 00:00:00 (either zone) to ticks.
  static DateTime FromUnixSeconds(double seconds);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // 0 = Sunday … 6 = Saturday.
  int DayOfWeek() const;
  double ToUnixSeconds() const;

  DateTime AddSeconds(double seconds) const;
  double SecondsSince(DateTime earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / TicksPerSecond;
  }
  // "YYYY-MM-DDTHH:MM:SS"
  std::string ToIsoString() const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace engine
