/*
 * Turns a Range header and a file size into one inclusive span of bytes, the whole file, or a
 * refusal. Syntax is judged before position, so a malformed header yields Whole even for an empty
 * file.
 */
#include "server/ByteRange.h"

#include "server/HttpMessage.h"

namespace server {

ByteRange ParseByteRange(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return {};
  std::string_view spec = header.substr(kUnit.size());
  while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
  const std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
  if (from.empty()) {  // the last N bytes
    auto suffix = PlainDigits(to);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable};
    // Of 1,000 bytes, "bytes=-300" gives 700 to 999; a suffix of 5,000 is cut to the size and
    // gives 0 to 999.
    const std::uint64_t length = *suffix < size ? *suffix : size;
    return {ByteRange::Kind::Part, size - length, size - 1};
  }
  auto first = PlainDigits(from);
  if (!first) return {};
  // An empty file would wrap size - 1 around; its 0 is never served, since any first byte is then
  // past the end.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!to.empty()) {
    auto given = PlainDigits(to);
    if (!given || *given < *first) return {};
    if (*given < last) last = *given;
  }
  if (*first >= size) return {ByteRange::Kind::Unsatisfiable};
  return {ByteRange::Kind::Part, *first, last};
}

}  // namespace server
