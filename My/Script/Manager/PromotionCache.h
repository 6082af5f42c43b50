#pragma once

#include <cstdint>
#include <string>

// The caches of the maker's promotion media (videos, sign-board images) in the temporary cache
// folder. A file that fails to decode is removed so a corrected one can be fetched; each
// folder is kept under a size cap by removing its oldest files first.
namespace PromotionCache {

constexpr std::uintmax_t VideoCapBytes = 64ull << 20;
constexpr std::uintmax_t SignBoardCapBytes = 8ull << 20;

// Removes the oldest regular files of `folder` (by modification time) until the rest take at
// most `capBytes`; `keep` (the file just fetched) is never removed. Returns how many went.
int Trim(const std::string& folder, std::uintmax_t capBytes, const std::string& keep);

// Removes `file` when it lies directly in `folder` (a cached copy that did not decode).
bool Discard(const std::string& folder, const std::string& file);

}  // namespace PromotionCache
