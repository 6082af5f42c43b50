#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// zlib streams (RFC 1950) of bytes, for records that travel.
std::string Deflate(std::string_view bytes);
// Nullopt for a stream that is damaged, truncated, followed by other bytes or that would
// inflate beyond `maxBytes`: a small hostile stream never gets to fill the memory.
std::optional<std::string> Inflate(std::string_view stream, std::size_t maxBytes);

// Base64 with the URL- and form-safe alphabet ('-', '_') and no padding (RFC 4648, section 5).
std::string Base64UrlEncode(std::string_view bytes);
// Nullopt for any character outside the alphabet, padding, or a length no encoding has.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace engine
