// Draws the sample promotion sign board the server ships: a court-orange board with a white
// frame, a hoop and a ball, so the game has a real image to download without any fetched media.
#include <cmath>
#include <iostream>

#include "engine/core/Image.h"
#include "engine/platform/ImageCodec.h"

namespace {

void Put(engine::Image& img, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  std::uint8_t* p = img.Pixel(x, y);
  p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: brondel-signboard-image OUT.png\n";
    return 2;
  }
  const int w = 256, h = 128;
  engine::Image img(w, h, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool frame = x < 6 || y < 6 || x >= w - 6 || y >= h - 6;
      double shade = 0.85 + 0.15 * y / h;
      if (frame) Put(img, x, y, 250, 250, 245);
      else Put(img, x, y, static_cast<std::uint8_t>(230 * shade), static_cast<std::uint8_t>(110 * shade), 30);
    }
  }
  // The hoop: a red ring seen from the front, and its white board behind.
  for (int y = 24; y < 64; ++y) {
    for (int x = 150; x < 226; ++x) {
      bool edge = x < 153 || x >= 223 || y < 27 || y >= 61;
      if (edge) Put(img, x, y, 255, 255, 255);
    }
  }
  for (int x = 168; x < 208; ++x) {
    for (int t = 0; t < 4; ++t) Put(img, x, 62 + t, 220, 30, 30);
  }
  // The ball with its seams.
  const double cx = 78, cy = 70, radius = 36;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > radius) continue;
      bool seam = std::fabs(dx) < 1.5 || std::fabs(dy) < 1.5 || std::fabs(d - radius * 0.7) < 1.2;
      if (seam) Put(img, x, y, 40, 20, 10);
      else Put(img, x, y, 240, 130, 40);
    }
  }
  if (!engine::ImageCodec::WritePng(img, argv[1])) {
    std::cerr << "brondel-signboard-image: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
