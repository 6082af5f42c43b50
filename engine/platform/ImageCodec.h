#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Image.h"

namespace engine {

// PNG and JPEG in and out of engine::Image. Decoding always yields RGBA (what textures take);
// a failure is nullopt plus a log line with the decoder's reason.
class ImageCodec {
 public:
  static std::optional<Image> Decode(const std::vector<std::uint8_t>& bytes);
  static std::optional<Image> DecodeFile(const std::string& path);

  static std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image);
  // quality 1..100; 75 is the encoder's usual default.
  static std::optional<std::vector<std::uint8_t>> EncodeJpeg(const Image& image, int quality = 75);
  static bool WritePng(const Image& image, const std::string& path);
  static bool WriteJpeg(const Image& image, const std::string& path, int quality = 75);

  // A block of pixels (clipped to the source) as a new image with `channels` channels (3 or 4);
  // RGBA → RGB drops alpha, RGB → RGBA makes it opaque. Empty when the block misses the image.
  static Image CopyBlock(const Image& source, int x, int y, int width, int height, int channels);
  // Rows from the bottom (as GL reads the screen back) to rows from the top, in place.
  static void FlipVertically(Image& image);
};

}  // namespace engine
