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

// The stb_image that Debian ships builds a JPEG Huffman table from whatever code counts the file
// gives: more than 256 codes in one table write past the table's end. Every place that stb could
// take for a table (a 0xFF 0xC4 marker anywhere, since it skips bytes until it finds a marker)
// is checked the way stb reads it before stb sees the file.
bool JpegHuffmanTablesFit(const std::vector<std::uint8_t>& b) {
  // stb takes a file for a JPEG when it starts with 0xFF, any more 0xFF, then 0xD8.
  const std::size_t n = b.size();
  std::size_t start = 0;
  while (start < n && b[start] == 0xFF) ++start;
  if (start == 0 || start == n || b[start] != 0xD8) return true;     // not a JPEG
  auto at = [&](std::size_t i) -> int { return i < n ? b[i] : 0; };  // stb reads 0 past the end
  for (std::size_t m = 2; m + 1 < n; ++m) {
    if (b[m] != 0xFF || b[m + 1] != 0xC4) continue;
    std::size_t i = m + 2;
    long left = (at(i) << 8 | at(i + 1)) - 2;
    i += 2;
    while (left > 0 && i < n) {
      const int q = at(i++);
      if ((q >> 4) > 1 || (q & 15) > 3) break;  // stb refuses this table itself
      int codes = 0;
      for (int k = 0; k < 16; ++k) codes += at(i++);
      if (codes > 256) return false;
      i += static_cast<std::size_t>(codes);
      left -= 17 + codes;
    }
  }
  return true;
}

// stb_image grows its buffer to a PNG image chunk's declared length before it reads the chunk,
// so 80 bytes claiming a gigabyte allocate a gigabyte. A chunk that runs past the end of the file
// fails in stb anyway; refusing it first costs nothing.
bool PngChunksFit(const std::vector<std::uint8_t>& b) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return true;  // not a PNG
  std::size_t i = 8;
  while (i + 8 <= b.size()) {
    const std::uint64_t length = std::uint64_t{b[i]} << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3];
    const bool end = std::memcmp(b.data() + i + 4, "IEND", 4) == 0;
    if (length + 12 > b.size() - i) return false;
    if (end) return true;
    i += 12 + static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace

std::optional<Image> ImageCodec::Decode(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    Log::Error("image decode: no data");
    return std::nullopt;
  }
  if (!PngChunksFit(bytes)) {
    Log::Error("image decode: a PNG chunk longer than the file");
    return std::nullopt;
  }
  if (!JpegHuffmanTablesFit(bytes)) {
    Log::Error("image decode: a JPEG Huffman table with more than 256 codes");
    return std::nullopt;
  }
  int w = 0, h = 0, n = 0;
  // Pictures come from the network: a header may claim any size, and the pixels are allocated
  // before a single one is read. Nothing the game shows is larger than this.
  constexpr int kMaxSide = 8192;
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n) &&
      (w > kMaxSide || h > kMaxSide)) {
    Log::Error("image decode: " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
               std::to_string(kMaxSide) + " pixels a side");
    return std::nullopt;
  }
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
