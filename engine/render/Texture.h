#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Image.h"

namespace engine {

// A picture the renderer can draw. The pixels live on the CPU side; the renderer uploads them
// when it first draws the texture and again whenever version() has moved (a video frame, a
// re-rendered text). The null renderer never uploads anything.
class Texture {
 public:
  Texture() = default;
  explicit Texture(Image image) : image_(std::move(image)) {}

  const Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  void SetImage(Image image) {
    image_ = std::move(image);
    ++version_;
  }
  std::uint64_t version() const { return version_; }

  bool smooth = true;  // linear filtering; false for pixel art
  bool repeat = false;

  // Renderer-owned GPU state.
  mutable std::uint32_t gpuId = 0;
  mutable std::uint64_t gpuVersion = ~0ull;

 private:
  Image image_;
  std::uint64_t version_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
