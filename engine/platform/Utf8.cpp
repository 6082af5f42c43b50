/*
 * Both functions walk the text one sequence at a time through DecodeOne(). Validation stops at the
 * first bad sequence, while the length count steps over it and carries on.
 */
#include "engine/platform/Utf8.h"

#include <cstdint>

namespace engine {
namespace {

// Length of the valid sequence starting at text[i] and its code point; 0 when invalid.
std::size_t DecodeOne(std::string_view text, std::size_t i, std::uint32_t& cp) {
  auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  std::uint8_t b0 = at(i);
  std::size_t n;
  std::uint32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xe0) == 0xc0) {
    n = 2, cp = b0 & 0x1f, min = 0x80;
  } else if ((b0 & 0xf0) == 0xe0) {
    n = 3, cp = b0 & 0x0f, min = 0x800;
  } else if ((b0 & 0xf8) == 0xf0) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    std::uint8_t b = at(i + k);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  // min is the smallest code point that needs n bytes, which catches overlong forms: C0 80 decodes
  // to 0, below 0x80, and is refused.
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp;
    std::size_t n = DecodeOne(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp;
    std::size_t n = DecodeOne(text, i, cp);
    if (n == 0) {
      ++units;
      // Moving on by one byte lets decoding pick up again at the next valid start. A cut-off E2 82
      // counts as two units.
      ++i;
      continue;
    }
    units += cp >= 0x10000 ? 2 : 1;
    i += n;
  }
  return units;
}

}  // namespace engine
