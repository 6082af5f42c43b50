/*
 * Converts between calendar fields, ISO text, Unix seconds and a single 64-bit tick count, leaving
 * the whole-day part to a pair of inverse civil-date functions. Parse checks its fields and hands
 * them to FromCivil, which does no checking of its own. The getters work their field out of ticks
 * afresh on each call, so there is no cached state to keep in step.
 */
#include "engine/core/DateTime.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Days since 0001-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil,
// shifted from the 1970 epoch).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March so that a leap day falls at the very end: 1970-01-01 becomes
  // month 10 of 1969, with doy 306 and a result of 719162.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysFrom1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return daysFrom1970 + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(std::int64_t daysFrom0001) {
  // The net shift of 306 days moves day zero to 0000-03-01. Input 0 then gives yoe 0 and mp 10,
  // which is 0001-01-01.
  std::int64_t z = daysFrom0001 - 719162 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400) + (m <= 2 ? 1 : 0);
  return {y, m, d};
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

constexpr std::int64_t UnixEpochTicks = 719162LL * DateTime::TicksPerDay;

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days = DaysFromCivil(year, month, day);
  // Times out of range carry over: hour 25 lands on 01:00 of the next day.
  return {days * TicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond};
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  int y, mo, d, h, mi, s;
  char tail;
  std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  // The widths in the format are maximums, so the length check is what turns away a one-digit
  // month.
  if (copy.size() != 19) return std::nullopt;
  // The month is tested before DaysInMonth uses it as an index. Negative values need their own
  // test because %2d also reads "-1".
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59 || h < 0 ||
      mi < 0 || s < 0)
    return std::nullopt;
  return FromCivil(y, mo, d, h, mi, s);
}

DateTime DateTime::FromUnixSeconds(double seconds) {
  return {UnixEpochTicks + static_cast<std::int64_t>(std::llround(seconds * TicksPerSecond))};
}

double DateTime::ToUnixSeconds() const {
  // Subtracting as integers first keeps precision: full tick counts lie beyond the range where a
  // double holds every integer.
  return static_cast<double>(ticks - UnixEpochTicks) / TicksPerSecond;
}

int DateTime::Year() const {
  return CivilFromDays(ticks / TicksPerDay).year;
}
int DateTime::Month() const {
  return CivilFromDays(ticks / TicksPerDay).month;
}
int DateTime::Day() const {
  return CivilFromDays(ticks / TicksPerDay).day;
}
int DateTime::Hour() const {
  return static_cast<int>(ticks % TicksPerDay / (3600 * TicksPerSecond));
}
int DateTime::Minute() const {
  return static_cast<int>(ticks % (3600 * TicksPerSecond) / (60 * TicksPerSecond));
}
int DateTime::Second() const {
  return static_cast<int>(ticks % (60 * TicksPerSecond) / TicksPerSecond);
}
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const {
  // Day 719162, which is 1970-01-01, gives 719163 % 7 = 4, a Thursday.
  return static_cast<int>((ticks / TicksPerDay + 1) % 7);
}

DateTime DateTime::AddSeconds(double seconds) const {
  return {ticks + static_cast<std::int64_t>(std::llround(seconds * TicksPerSecond))};
}

std::string DateTime::ToIsoString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                Second());
  return buf;
}

}  // namespace engine
