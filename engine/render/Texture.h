#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

#include "engine/core/Image.h"

namespace engine {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// A picture the renderer can draw. The pixels live on the CPU side; the renderer uploads them
// when it first draws the texture and again whenever version() has moved (a video frame, a
// re-rendered text). The null renderer never uploads anything.
//
// Once uploaded, the CPU copy is let go unless keepPixels is set (a picture read back later, such
// as a screenshot to share): image() then keeps its width, height and channels but no pixels.
// A new picture comes in through SetImage as before. A texture drawn by more than one GL
// renderer in turn needs keepPixels too, as only the first one gets the pixels.
//
// A generated picture need not hold up the code that asks for it: it can be painted on a worker
// thread while the scene that shows it is built and faded in, or only when it is first shown.
// Whatever reads the pixels first waits for them, so every reader sees the same picture.
class Texture {
 public:
  using Painter = std::function<Image()>;

  Texture() = default;
  explicit Texture(Image image) : image_(std::move(image)) {}

  // Painted on a worker thread from now on. The painter must not touch the engine, and should
  // paint into pixels the caller allocated (a captured Image): what a worker allocates stays in
  // that thread's heap once freed.
  static TexturePtr PaintInBackground(Painter paint) {
#ifdef __EMSCRIPTEN__
    // The browser build has no worker threads: the picture is painted when it is first read.
    return Pending(std::launch::deferred, std::move(paint));
#else
    return Pending(std::launch::async, std::move(paint));
#endif
  }
  // Painted on the thread that first reads the pixels (a look that may never be shown).
  static TexturePtr PaintOnFirstUse(Painter paint) {
    return Pending(std::launch::deferred, std::move(paint));
  }

  const Image& image() const {
    if (pending_.valid()) Settle();
    return image_;
  }
  int width() const { return image().width; }
  int height() const { return image().height; }
  void SetImage(Image image) {
    pending_ = {};
    image_ = std::move(image);
    ++version_;
  }
  std::uint64_t version() const { return version_; }
  // True once the pixels can be read without waiting (a picture painted on first use is not,
  // until it is read).
  bool ready() const {
    return !pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // True while the picture waits to be painted by its first reader.
  bool paintsOnFirstUse() const {
    return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
  }

  bool smooth = true;  // linear filtering; false for pixel art
  // Smooth pictures get mip levels, which keep them calm on far or tilted surfaces; a picture
  // made for its size on screen (a text) needs none: no levels made, uploaded or sampled.
  bool mipmaps = true;
  bool repeat = false;
  bool keepPixels = false;  // the CPU copy stays after upload, for readers of image()

  // For the renderer's last use of pixels it lets go afterwards (it makes the mip levels in
  // them, so they no longer hold the picture): null when they are kept for readers of image().
  std::uint8_t* PixelsToUseUp() {
    if (keepPixels) return nullptr;
    if (pending_.valid()) Settle();
    return image_.pixels.empty() ? nullptr : image_.pixels.data();
  }
  // Called by the renderer once the pixels are on the GPU: frees the CPU copy unless it is kept.
  void PixelsUploaded() {
    if (!keepPixels) std::vector<std::uint8_t>().swap(image_.pixels);
  }

  // Renderer-owned GPU state.
  mutable std::uint32_t gpuId = 0;
  mutable std::uint64_t gpuVersion = ~0ull;

 private:
  static TexturePtr Pending(std::launch how, Painter paint) {
    auto texture = std::make_shared<Texture>();
    texture->pending_ = std::async(how, std::move(paint));
    return texture;
  }
  // Waits for a worker still painting, or runs a painter left for the first use, here.
  void Settle() const { image_ = pending_.get(); }

  mutable Image image_;
  mutable std::future<Image> pending_;
  std::uint64_t version_ = 0;
};

}  // namespace engine
