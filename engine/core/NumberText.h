#pragma once

#include <string_view>

namespace engine {

// A decimal number that fills the whole text, as std::from_chars reads one (no spaces, no '+', no
// hexadecimal; "inf" and "nan" are numbers too): true with the value in `out`. The browser build's
// C++ library reads only whole numbers with from_chars, so every build reads decimals here.
bool ParseDecimalText(std::string_view text, double& out);

}  // namespace engine
