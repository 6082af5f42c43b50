#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Code points of UTF-8 text; each byte of a broken sequence becomes U+FFFD, so text from a
// player or the server can never throw the layout off.
std::vector<char32_t> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(const char32_t* begin, const char32_t* end);
// Byte length of the last code point (0 for empty text), for backspace.
std::size_t LastCodePointBytes(std::string_view text);

}  // namespace engine
