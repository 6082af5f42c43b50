/*
 * Turns a number into text in two stages: Parse reads the format string into a FormatRule, and
 * Assemble lays out digits under that rule. FormatInteger and FormatNumber differ in how they
 * obtain the digits in between: integers convert exactly, while doubles go through a 15-digit
 * decimal string that is rounded as text. Both parse first, so a malformed format throws whatever
 * the value is. Assemble expects rounding to be finished, since it only trims, pads, groups and
 * adds the sign.
 */
#include "engine/ui/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace engine {
namespace {

struct FormatRule {
  bool general = false;
  bool integerOnly = false;  // D
  bool grouping = false;
  // Zero for a custom pattern without '0', so 0.5 under "#.##" prints as ".5".
  int minIntegerDigits = 1;
  int decimals = 0;          // always shown
  int optionalDecimals = 0;  // shown when not zero (custom '#')
};

// Reads the count after the format letter. The n > 30 test runs before the next digit is added,
// which keeps n from overflowing: "309" passes, "310" throws.
int PrecisionOf(std::string_view digits, int fallback, std::string_view format) {
  if (digits.empty()) return fallback;
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || n > 30)
      throw std::invalid_argument("unknown number format \"" + std::string(format) + "\"");
    n = n * 10 + (c - '0');
  }
  return n;
}

FormatRule Parse(std::string_view f) {
  FormatRule s;
  if (f.empty() || f == "G" || f == "g") {
    s.general = true;
    return s;
  }
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
  if (kind == 'F' || kind == 'N' || kind == 'D') {
    const int n = PrecisionOf(f.substr(1), kind == 'D' ? 1 : 2, f);
    if (kind == 'D') {
      s.integerOnly = true;
      s.minIntegerDigits = n;
    } else {
      s.decimals = n;
      s.grouping = kind == 'N';
    }
    return s;
  }
  // Custom pattern: placeholders before and after an optional point.
  const auto point = f.find('.');
  const std::string_view whole = f.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : f.substr(point + 1);
  s.minIntegerDigits = 0;
  // "#,##0.00" gives one minimum digit and grouping here, then two fixed decimals below. A second
  // point lands in the fraction and throws.
  for (char c : whole) {
    if (c == '0') ++s.minIntegerDigits;
    else if (c == ',') s.grouping = true;
    else if (c != '#') throw std::invalid_argument("unknown number format \"" + std::string(f) + "\"");
  }
  for (char c : fraction) {
    if (c == '0' && s.optionalDecimals == 0) ++s.decimals;
    else if (c == '#' || c == '0') ++s.optionalDecimals;
    else throw std::invalid_argument("unknown number format \"" + std::string(f) + "\"");
  }
  return s;
}

std::string Assemble(const FormatRule& s, bool negative, std::string whole, std::string frac) {
  // whole: digits without leading zeros; frac: exactly decimals + optionalDecimals digits.
  while (static_cast<int>(frac.size()) > s.decimals && frac.back() == '0') frac.pop_back();
  // Judged on the digits left after rounding, so -0.004 with "F2" becomes "0.00" without a sign.
  const bool zero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
  while (static_cast<int>(whole.size()) < s.minIntegerDigits) whole.insert(whole.begin(), '0');
  // Works from the right so an insertion never shifts the positions still to come: 1234567 gets
  // its commas at 4, then 1. Stopping above 0 avoids a leading comma.
  if (s.grouping)
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), 1, ',');
  std::string out = negative && !zero ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

}  // namespace

std::string FormatInteger(std::string_view format, long long value) {
  const FormatRule s = Parse(format);
  const bool negative = value < 0;
  // Negating as unsigned also covers the smallest long long, whose magnitude does not fit the
  // signed type.
  const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  if (s.general) return (negative ? "-" : "") + std::to_string(magnitude);
  // Zero is passed as no digits, leaving minIntegerDigits to decide whether a 0 appears.
  std::string whole = magnitude == 0 ? "" : std::to_string(magnitude);
  return Assemble(s, negative, whole, std::string(static_cast<std::size_t>(s.decimals + s.optionalDecimals), '0'));
}

std::string FormatNumber(std::string_view format, double value) {
  const FormatRule s = Parse(format);
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (s.general) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
  }
  if (s.integerOnly) throw std::invalid_argument("format \"" + std::string(format) + "\" takes whole numbers only");
  // 15 significant digits are what a double holds reliably; rounding happens on those decimal
  // digits so 77.75 and 2.675 round the way they are written.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  int point = exponent + 1;  // digits before the decimal point
  const int places = s.decimals + s.optionalDecimals;
  // Number of leading digits that survive. 2.675 with "F2" has point 1 and keep 3, so the fourth
  // digit, 5, rounds 267 up to 268.
  const int keep = point + places;
  // The first digit lies more than one place beyond the last decimal shown, as 0.0004 does in
  // "F2", so nothing can round up.
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      int i = keep - 1;
      for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
      if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
      } else {
        // The carry ran off the front: 9.996 in "F2" turns 999 into 1000, and moving the point
        // along yields 10.00. With keep 0, 0.006 becomes 0.01 this way.
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  std::string whole, frac;
  if (point <= 0) {
    frac = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else {
    whole = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(point)));
    // Large values have more integer places than the 15 digits held; zeros fill the rest.
    whole.resize(static_cast<std::size_t>(point), '0');
    if (static_cast<int>(digits.size()) > point) frac = digits.substr(static_cast<std::size_t>(point));
  }
  frac.resize(static_cast<std::size_t>(places), '0');
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  return Assemble(s, value < 0, whole, frac);
}

}  // namespace engine
