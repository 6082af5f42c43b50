/*
 * Hashes head, values and tail joined without any separator, and leaves the comparison of two such
 * digests to the engine's byte comparison.
 */
#include "server/CheckValue.h"

#include "engine/platform/Crypto.h"

namespace server {

std::string CheckValue(std::string_view head, const std::vector<std::string>& values, std::string_view tail) {
  std::string text(head);
  for (const auto& v : values) text += v;
  text += tail;
  return engine::Md5Hex(text);
}

bool SameCheckValue(std::string_view expected, std::string_view given) {
  return engine::SameBytes(expected, given);
}

}  // namespace server
