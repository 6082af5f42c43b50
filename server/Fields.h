#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Longest display name the game shows, in UTF-16 units (what its text fields count).
constexpr std::size_t kMaxNameUnits = 16;

// Plain decimal as the game writes numbers: optional "-", digits, no leading zeros, no blanks,
// within [min, max].
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t min, std::int64_t max);

// A UUID in its 36-character text form (hex digits in groups 8-4-4-4-12).
bool IsUuidText(std::string_view text);

// Valid UTF-8 of at most maxBytes without control characters (C0, DEL, C1).
bool IsPlainText(std::string_view text, std::size_t maxBytes);

// The name as stored: without bidirectional and zero-width formatting characters (U+202E,
// U+200B, ...), cut to kMaxNameUnits UTF-16 units without splitting a character; "" (no
// name, as the game sends for a blank one) when what is left shows nothing (spaces of any
// kind, joiners, fillers).
// nullopt for text that is not plain (see IsPlainText) or longer than maxBytes.
std::optional<std::string> CleanName(std::string_view text, std::size_t maxBytes);

// Gift codes as the admin types them and the player copies them: 1-16 letters, digits or "-".
bool IsGiftCode(std::string_view code);

}  // namespace server
