/*
 * Splits a form body at "&" and each field at its first "=", and only then decodes the halves, so
 * an escaped "%26" or "%3D" stays data. One bad field rejects the whole body.
 */
#include "server/FormBody.h"

namespace server {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plusIsSpace) {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: a final "%4" is refused, while "%41" gives 4 * 16 +
      // 1 = 65, "A".
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::vector<FormPair>> ParseFormBody(std::string_view body) {
  std::vector<FormPair> pairs;
  if (body.empty()) return pairs;
  std::size_t start = 0;
  // With "<=" a trailing "&" still yields one last empty field, which has no "=" and so fails the
  // body.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view field = body.substr(start, end - start);
    std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    auto key = PercentDecode(field.substr(0, eq), true);
    auto value = PercentDecode(field.substr(eq + 1), true);
    if (!key || !value) return std::nullopt;
    pairs.push_back({std::move(*key), std::move(*value)});
    start = end + 1;
  }
  return pairs;
}

}  // namespace server
