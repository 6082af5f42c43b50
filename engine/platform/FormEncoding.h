#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FormField {
  std::string key;
  std::string value;
};

// application/x-www-form-urlencoded, as browsers send it: fields in the given order joined by
// "&", key and value percent-encoded as UTF-8 bytes (A–Z a–z 0–9 * - . _ kept, space → "+",
// everything else %XX in upper case). An empty value still sends "key=".
std::string EncodeForm(const std::vector<FormField>& fields);
std::string PercentEncodeFormComponent(std::string_view text);

}  // namespace engine
