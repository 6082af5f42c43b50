#include "server/Fields.h"

#include <cstdint>

#include "engine/platform/Utf8.h"

namespace server {
namespace {

// Code point and length of the UTF-8 sequence at text[i]; the text is already known valid.
std::uint32_t Decode(std::string_view text, std::size_t i, std::size_t& length) {
  auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k])); };
  std::uint32_t b0 = b(0);
  if (b0 < 0x80) {
    length = 1;
    return b0;
  }
  if (b0 < 0xe0) {
    length = 2;
    return ((b0 & 0x1f) << 6) | (b(1) & 0x3f);
  }
  if (b0 < 0xf0) {
    length = 3;
    return ((b0 & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
  }
  length = 4;
  return ((b0 & 0x07) << 18) | ((b(1) & 0x3f) << 12) | ((b(2) & 0x3f) << 6) | (b(3) & 0x3f);
}

bool IsControl(std::uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

// Invisible characters that reorder or hide text: bidirectional embeddings, overrides,
// isolates and marks, zero-width spaces and word joiners, the byte-order mark. A name made of
// them could pose as another player or flip the rows around it. The zero-width (non-)joiners
// stay: scripts and emoji sequences need them.
bool IsHiddenFormatting(std::uint32_t cp) {
  return cp == 0x061c || cp == 0x180e || cp == 0x200b || cp == 0x200e || cp == 0x200f ||
         (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xfeff;
}

// What shows as nothing on its own: spaces of every width (the ideographic one included), the
// joiners, the Hangul fillers and the blank Braille pattern. A name of only these, with
// hidden formatting, reads as no name. The joiners stay inside names (emoji sequences need
// the zero-width joiner); only a name of nothing else is blank.
bool ShowsNothing(std::uint32_t cp) {
  return cp == 0x20 || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x200c ||
         cp == 0x200d || cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f || cp == 0x3000 ||
         cp == 0x115f || cp == 0x1160 || cp == 0x3164 || cp == 0xffa0 || cp == 0x2800;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t min, std::int64_t max) {
  bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) {
    if (value == 0) return std::nullopt;  // "-0"
    value = -value;
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

bool IsUuidText(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
  }
  return true;
}

bool IsPlainText(std::string_view text, std::size_t maxBytes) {
  if (text.size() > maxBytes || !engine::IsValidUtf8(text)) return false;
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    if (IsControl(Decode(text, i, n))) return false;
  }
  return true;
}

std::optional<std::string> CleanName(std::string_view text, std::size_t maxBytes) {
  if (!IsPlainText(text, maxBytes)) return std::nullopt;
  std::string name;
  std::size_t units = 0;
  bool blank = true;
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    std::uint32_t cp = Decode(text, i, n);
    if (IsHiddenFormatting(cp)) continue;
    std::size_t add = cp >= 0x10000 ? 2 : 1;
    if (units + add > kMaxNameUnits) break;
    units += add;
    name.append(text.substr(i, n));
    blank = blank && ShowsNothing(cp);
  }
  if (blank) name.clear();
  return name;
}

bool IsGiftCode(std::string_view code) {
  if (code.empty() || code.size() > 16) return false;
  for (char c : code) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace server
