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
  if (expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return diff == 0;
}

}  // namespace server
