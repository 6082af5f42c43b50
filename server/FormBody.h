#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct FormPair {
  std::string key;
  std::string value;
};

// An application/x-www-form-urlencoded body in field order ("+" is a space, %XX a byte).
// nullopt when a field lacks "=" or holds a broken escape.
std::optional<std::vector<FormPair>> ParseFormBody(std::string_view body);

}  // namespace server
