#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

// The check value the game sends as "ck": MD5 of head + every value in order + tail, as 32
// lowercase hex digits.
std::string CheckValue(std::string_view head, const std::vector<std::string>& values, std::string_view tail);

// Comparison whose time does not depend on where the texts differ, so the check value cannot be
// found one digit at a time by timing answers.
bool SameCheckValue(std::string_view expected, std::string_view given);

}  // namespace server
