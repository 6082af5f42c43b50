#include "engine/core/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

bool ParseDecimalText(std::string_view text, double& out) {
  if (text.empty()) return false;
#ifdef __EMSCRIPTEN__
  // strtod reads more than from_chars would: leading spaces, a '+', hexadecimal. Those are
  // refused first; the C locale is the only one in the browser build.
  const std::size_t digits = text.front() == '-' ? 1 : 0;
  if (text.size() == digits) return false;
  const char first = text[digits];
  if (first == '+' || first == '-' || first == ' ' || (first >= '\t' && first <= '\r')) return false;
  if (text.size() > digits + 1 && first == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X')) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
#else
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
#endif
}

}  // namespace engine
