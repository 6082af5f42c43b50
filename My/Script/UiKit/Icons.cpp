/*
 * Paints four icons as stacks of coloured shapes, a shape being a function from a point to its
 * signed distance from an edge. Small helpers make and combine shapes, each icon function lists
 * its layers from back to front, and Paint samples such a list into RGBA pixels. Painted wraps
 * that work in a callback for the texture's first use, and each public getter keeps its texture in
 * a function-local static, so later calls share it.
 */
#include "My/Script/UiKit/Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Image.h"

namespace {

constexpr int kSize = 128;
// 4 × 4 = 16 samples for every layer of a pixel, so coverage moves in steps of 1/16 and the cost
// grows with the square of this number.
constexpr int kSamples = 4;  // per pixel and axis: edges come out smooth

// Signed distances (negative inside) in the icon's 128-unit square, y down.
using Shape = std::function<float(float, float)>;

// Measures against the box shrunk by `radius`, then takes `radius` off again, which rounds the
// corners; it must not exceed half the shorter side. The hypot term serves points outside, the min
// term points inside. For Box(20, 62, 108, 118, 6) the point (64, 62) gives qx = -38 and qy = 6,
// so 6 + 0 - 6 = 0: on the edge.
Shape Box(float x0, float y0, float x1, float y1, float radius = 0.0f) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float qx = std::abs(x - cx) - ((x1 - x0) / 2 - radius), qy = std::abs(y - cy) - ((y1 - y0) / 2 - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}
Shape Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// Scales the ellipse to a unit circle and the result back by the smaller radius. The zero line is
// exact, but distances along the longer axis read short: with radii 19 and 13, a Ring of width 9
// is 9 thick on the short axis and about 13 on the long one.
Shape Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (k - 1.0f) * std::min(rx, ry);
  };
}
// The band straddles the old edge, so a width of 12 reaches 6 units outside the shape and 6
// inside.
Shape Ring(Shape s, float width) {
  return [s = std::move(s), width](float x, float y) { return std::abs(s(x, y)) - width / 2; };
}
// Negating `b` swaps its inside and outside; the larger value is then negative only where the
// point is in `a` and not in `b`.
Shape Minus(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Shape Both(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Shape Either(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
// A five-pointed star of outer radius r.
Shape Star(float cx, float cy, float r) {
  return [=](float x, float y) {
    const float a = std::atan2(x - cx, -(y - cy));  // 0 at the top point
    const float sector = 2.0f * 3.14159265f / 5.0f;
    // The remainder folds the angle onto the nearest point of the star, so one edge formula serves
    // all five. At 72 degrees t is 0 and the edge lies at r; at 36 degrees t is 1 and it lies at
    // 0.45 r, which is 9 for r = 20.
    const float t = std::abs(std::remainder(a, sector)) / (sector / 2);  // 0 at a point, 1 between
    const float edge = r * (1.0f - 0.55f * t);
    return std::hypot(x - cx, y - cy) - edge;
  };
}

struct Layer {
  Shape shape;
  glm::vec4 color;
};

// Paints the layers in order over a clear square, straight alpha.
engine::Image Paint(const std::vector<Layer>& layers) {
  engine::Image image(kSize, kSize, 4);
  for (int iy = 0; iy < kSize; ++iy)
    for (int ix = 0; ix < kSize; ++ix) {
      glm::vec3 premul(0.0f);
      float alpha = 0.0f;
      for (const Layer& layer : layers) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            if (layer.shape(ix + (sx + 0.5f) / kSamples, iy + (sy + 0.5f) / kSamples) <= 0.0f) ++hits;
        const float a = layer.color.a * hits / static_cast<float>(kSamples * kSamples);
        // Colours are summed already multiplied by alpha, so a layer's weight follows its
        // coverage. An opaque layer hit by 8 of 16 samples over a clear pixel gives a = 0.5, half
        // its colour and alpha 0.5; the division below restores the full colour.
        premul = glm::vec3(layer.color) * a + premul * (1.0f - a);
        alpha = a + alpha * (1.0f - a);
      }
      std::uint8_t* p = image.Pixel(ix, iy);
      // A pixel that no layer touched has alpha 0 and must not be divided by it.
      const glm::vec3 c = alpha > 0.0f ? premul / alpha : glm::vec3(0.0f);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  return image;
}

// Only the function pointer is captured; neither the layer list nor the pixels exist until the
// texture calls back.
engine::TexturePtr Painted(std::vector<Layer> (*layers)()) {
  return engine::Texture::PaintOnFirstUse([layers] { return Paint(layers()); });
}

constexpr glm::vec4 Gold{1.00f, 0.80f, 0.26f, 1.0f};
constexpr glm::vec4 GoldDark{0.80f, 0.50f, 0.08f, 1.0f};
constexpr glm::vec4 GoldLight{1.00f, 0.93f, 0.62f, 1.0f};
constexpr glm::vec4 Outline{0.16f, 0.09f, 0.04f, 1.0f};

std::vector<Layer> Ticket() {
  // A stub with round bites out of both ends, a perforation and a star.
  const Shape notches = Either(Disc(6, 64, 13), Disc(122, 64, 13));
  const Shape body = Minus(Box(6, 28, 122, 100, 10), notches);
  // Inset by 6 from the body, with bites of radius 17 instead of 13, so a dark rim follows both
  // the sides and the notches.
  const Shape inner = Minus(Box(12, 34, 116, 94, 6), Either(Disc(6, 64, 17), Disc(122, 64, 17)));
  Shape holes = Disc(88, 40, 3);
  for (float y = 50; y <= 90; y += 10) holes = Either(holes, Disc(88, y, 3));
  // Taking 3 off the distance grows the silhouette by 3 units; painted first, it shows only as a
  // rim around the later layers.
  return {{[body](float x, float y) { return body(x, y) - 3.0f; }, Outline},
          {body, GoldDark},
          {inner, Gold},
          {Box(14, 36, 114, 44, 4), GoldLight},
          {holes, GoldDark},
          {Star(50, 66, 20), GoldDark},
          {Star(50, 64, 18), {1.0f, 0.97f, 0.86f, 1.0f}}};
}

std::vector<Layer> Gift() {
  constexpr glm::vec4 Red{0.91f, 0.23f, 0.30f, 1.0f}, RedDark{0.66f, 0.12f, 0.20f, 1.0f};
  const Shape box = Box(20, 62, 108, 118, 6);
  const Shape lid = Box(12, 42, 116, 64, 6);
  const Shape bows = Either(Ring(Ellipse(45, 30, 19, 13), 9), Ring(Ellipse(83, 30, 19, 13), 9));
  const Shape all = Either(Either(box, lid), bows);
  // Order makes the shading: the red front ends at y = 110, leaving 8 units of the darker box
  // visible below it.
  return {{[all](float x, float y) { return all(x, y) - 3.0f; }, Outline},
          {box, RedDark},
          {Box(20, 62, 108, 110, 6), Red},
          {lid, Red},
          {Box(12, 42, 116, 50, 6), {1.0f, 0.45f, 0.50f, 1.0f}},
          {Box(55, 42, 73, 118), Gold},
          {Box(55, 60, 73, 66), GoldDark},
          {bows, Gold},
          {Disc(64, 38, 9), GoldDark},
          {Disc(64, 37, 7), Gold}};
}

std::vector<Layer> Lock() {
  constexpr glm::vec4 Steel{0.80f, 0.83f, 0.88f, 1.0f}, SteelDark{0.50f, 0.54f, 0.62f, 1.0f};
  // The second shape is a half-plane that keeps y up to 62, cutting the loop open at the bottom.
  // The body starts at y = 56 and is painted later, so it hides the cut ends.
  const Shape shackle = Both(Ring(Box(36, 12, 92, 76, 28), 12), [](float, float y) { return y - 62.0f; });
  const Shape body = Box(20, 56, 108, 120, 12);
  const Shape keyhole = Either(Disc(64, 82, 9), Box(60, 82, 68, 104, 3));
  const Shape all = Either(shackle, body);
  return {{[all](float x, float y) { return all(x, y) - 3.0f; }, Outline},
          {shackle, SteelDark},
          {Both(Ring(Box(36, 12, 92, 76, 28), 6), [](float, float y) { return y - 62.0f; }), Steel},
          {body, GoldDark},
          {Box(20, 56, 108, 112, 12), Gold},
          {Box(26, 62, 102, 70, 4), GoldLight},
          {keyhole, Outline}};
}

std::vector<Layer> Trophy() {
  // A disc of radius 32 centred on the box's lower edge rounds the bowl down to y = 44 + 32 = 76,
  // overlapping the stem that starts at 70.
  const Shape cup = Both(Either(Box(32, 14, 96, 44), Disc(64, 44, 32)), [](float, float y) { return y - 76.0f; });
  const Shape handles = Either(Ring(Ellipse(30, 40, 15, 17), 8), Ring(Ellipse(98, 40, 15, 17), 8));
  const Shape stem = Box(56, 70, 72, 96, 2);
  const Shape base = Either(Box(40, 94, 88, 106, 3), Box(32, 104, 96, 118, 4));
  const Shape all = Either(Either(cup, handles), Either(stem, base));
  return {{[all](float x, float y) { return all(x, y) - 3.0f; }, Outline},
          {handles, GoldDark},
          {cup, GoldDark},
          {Both(cup, [](float x, float) { return x - 86.0f; }), Gold},
          {Box(42, 20, 52, 60, 5), GoldLight},
          {stem, GoldDark},
          {base, GoldDark},
          {Box(34, 106, 94, 110, 2), Gold},
          {Star(64, 42, 13), {1.0f, 0.97f, 0.86f, 1.0f}}};
}

}  // namespace

namespace ui {

engine::TexturePtr TicketIcon() {
  static const engine::TexturePtr icon = Painted(Ticket);
  return icon;
}
engine::TexturePtr GiftIcon() {
  static const engine::TexturePtr icon = Painted(Gift);
  return icon;
}
engine::TexturePtr LockIcon() {
  static const engine::TexturePtr icon = Painted(Lock);
  return icon;
}
engine::TexturePtr TrophyIcon() {
  static const engine::TexturePtr icon = Painted(Trophy);
  return icon;
}

}  // namespace ui
