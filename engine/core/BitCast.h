#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace engine {

// std::bit_cast, which the browser build's C++ library (emscripten 3.1's) does not have yet: the
// same bytes read as another type of the same size.
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

}  // namespace engine
