#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace engine {

// The number formats the game's texts use, spelled as the game spells them:
//   "#,0"   thousands grouping, no decimals     12345 → "12,345"
//   "Fn"    n decimals (F = F2)                 77.75 "F1" → "77.8"
//   "Dn"    whole numbers, at least n digits    7 "D2" → "07"
//   "Nn"    grouping with n decimals (N = N2)
//   "0", "00.0", "#,##0.00" … custom patterns of 0, #, ',' and '.'
// Rounding is half away from zero on the decimal value as written (77.75 → 77.8, 2.675 → 2.68),
// the way a player reads it. Negative results that round to zero print without a minus sign.
// An unknown format throws std::invalid_argument.
std::string FormatNumber(std::string_view format, double value);
std::string FormatInteger(std::string_view format, long long value);

template <std::integral T>
std::string FormatNumber(std::string_view format, T value) {
  return FormatInteger(format, static_cast<long long>(value));
}

}  // namespace engine
