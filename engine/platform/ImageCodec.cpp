#include "engine/platform/ImageCodec.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

// The one place stb's code is compiled. Static linkage keeps it from clashing with Debian's
// libstb.so or with another module that compiles stb itself.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

bool Encodable(const Image& image) {
  if (image.Empty() || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * image.channels) {
    Log::Error("image encode: not an RGB/RGBA image with pixels");
    return false;
  }
  return true;
}

}  // namespace

std::optional<Image> ImageCodec::Decode(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    Log::Error("image decode: no data");
    return std::nullopt;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!pixels) {
    Log::Error(std::string("image decode failed: ") + stbi_failure_reason());
    return std::nullopt;
  }
  Image image(w, h, 4);
  std::memcpy(image.pixels.data(), pixels, image.pixels.size());
  stbi_image_free(pixels);
  return image;
}

std::optional<Image> ImageCodec::DecodeFile(const std::string& path) {
  auto bytes = Files::ReadBytes(path);
  if (!bytes) return std::nullopt;
  return Decode(*bytes);
}

std::optional<std::vector<std::uint8_t>> ImageCodec::EncodePng(const Image& image) {
  if (!Encodable(image)) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (!stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, image.channels,
                              image.pixels.data(), image.width * image.channels)) {
    Log::Error("PNG encode failed");
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> ImageCodec::EncodeJpeg(const Image& image, int quality) {
  if (!Encodable(image)) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (!stbi_write_jpg_to_func(AppendBytes, &out, image.width, image.height, image.channels,
                              image.pixels.data(), std::clamp(quality, 1, 100))) {
    Log::Error("JPEG encode failed");
    return std::nullopt;
  }
  return out;
}

bool ImageCodec::WritePng(const Image& image, const std::string& path) {
  auto bytes = EncodePng(image);
  return bytes && Files::WriteBytes(path, *bytes);
}

bool ImageCodec::WriteJpeg(const Image& image, const std::string& path, int quality) {
  auto bytes = EncodeJpeg(image, quality);
  return bytes && Files::WriteBytes(path, *bytes);
}

Image ImageCodec::CopyBlock(const Image& source, int x, int y, int width, int height, int channels) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, source.width), y1 = std::min(y + height, source.height);
  if (source.Empty() || x1 <= x0 || y1 <= y0 || (channels != 3 && channels != 4)) return {};
  Image out(x1 - x0, y1 - y0, channels);
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col) {
      const std::uint8_t* from = source.Pixel(col, row);
      std::uint8_t* to = out.Pixel(col - x0, row - y0);
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      if (channels == 4) to[3] = source.channels == 4 ? from[3] : 255;
    }
  }
  return out;
}

void ImageCodec::FlipVertically(Image& image) {
  std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
  std::vector<std::uint8_t> row(stride);
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = image.pixels.data() + top * stride;
    std::uint8_t* b = image.pixels.data() + bottom * stride;
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

}  // namespace engine
