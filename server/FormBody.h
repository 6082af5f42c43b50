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

// 0-15 for a hex digit, -1 for anything else.
int HexDigitValue(char c);

// %XX escapes decoded (and "+" as a space when plusIsSpace, as in form bodies but not in
// paths); nullopt for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// An application/x-www-form-urlencoded body in field order ("+" is a space, %XX a byte).
// nullopt when a field lacks "=" or holds a broken escape.
std::optional<std::vector<FormPair>> ParseFormBody(std::string_view body);

}  // namespace server
