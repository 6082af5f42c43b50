#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Length in UTF-16 code units, the unit the game's text fields count in (a character outside
// the BMP counts 2). Each byte of an invalid sequence counts as one replacement character.
std::size_t Utf16Length(std::string_view text);

}  // namespace engine
