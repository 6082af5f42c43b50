#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// A CPU-side picture: rows from the top, tightly packed, 8 bits per channel.
// channels is 3 (RGB) or 4 (RGBA), or 1 for coverage: white with that alpha (text glyphs).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<std::uint8_t> pixels;

  Image() = default;
  Image(int w, int h, int c)
      : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w) * h * c) {}

  bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  std::uint8_t* Pixel(int x, int y) {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
  }
  const std::uint8_t* Pixel(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
  }
};

}  // namespace engine
