#pragma once

#include <cstdint>
#include <string_view>

namespace server {

// What a Range header asks of a file of `size` bytes. Only one range of bytes is served (video
// players ask for one); several ranges, another unit or a malformed header get the whole file,
// as if there were no Range. A range that starts past the end cannot be served (416).
struct ByteRange {
  enum class Kind { Whole, Part, Unsatisfiable };
  Kind kind = Kind::Whole;
  std::uint64_t first = 0;  // Part: the first and last byte, both in the file
  std::uint64_t last = 0;
};

ByteRange ParseByteRange(std::string_view header, std::uint64_t size);

}  // namespace server
