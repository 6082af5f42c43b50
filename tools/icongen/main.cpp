// Draws the game's icon: a ball dropping through a hoop in front of its board, on a night-blue
// tile. The same shapes become a scalable SVG and PNGs at each size asked for (the window's icon
// and the desktop's fixed-size icons), so they never drift apart.
//   brondel-icongen OUT.svg OUT.png SIZE [OUT.png SIZE]...
#include "ToolOptions.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Image.h"
#include "engine/platform/ImageCodec.h"

namespace {

// Channels run from 0 to 1. Hex rounds each to the nearest byte, so orange (0.98, 0.50, 0.12)
// becomes #fa801f. Values outside that range would need more than two digits and no longer fit the
// eight-byte buffer.
struct Color {
  float r, g, b;
  std::string Hex() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(r * 255.0f + 0.5f),
                  static_cast<int>(g * 255.0f + 0.5f), static_cast<int>(b * 255.0f + 0.5f));
    return text;
  }
};

// Serves as a clip: a shape that carries one is painted only where this circle, edge included,
// also covers the point.
struct Circle {
  float cx, cy, r;
  bool Contains(float x, float y) const { return std::hypot(x - cx, y - cy) <= r; }
};

// One shape of the picture, in a 256-unit square with y down, painted in order.
struct Shape {
  enum class Kind { RoundRect, Disc, Ring, Line, EllipseRing } kind;
  float a, b, c, d;  // rect x0 y0 x1 y1 | disc/ring cx cy r - | line x0 y0 x1 y1 | ellipse cx cy rx ry
  // The meaning follows kind: Disc ignores it, RoundRect reads a corner radius, and the other
  // kinds read a full stroke width, half of it on each side of the curve.
  float radius = 0;  // corner radius, or stroke width
  Color color;
  std::optional<Circle> clip;

  // Tells whether the point, in picture units, is painted by this shape. ToImage draws with it, so
  // its geometry must match what Svg writes for the same kind.
  bool Covers(float x, float y) const {
    if (clip && !clip->Contains(x, y)) return false;
    switch (kind) {
      case Kind::RoundRect: {
        // qx and qy measure how far the point lies beyond the rectangle shrunk by the corner
        // radius, and are 0 inside it. For the tile (8 to 248, radius 52) the point (10, 10) gives
        // 50 and 50, a distance of 70.7, so the corner is cut away there.
        const float qx = std::max({a + radius - x, x - (c - radius), 0.0f});
        const float qy = std::max({b + radius - y, y - (d - radius), 0.0f});
        return x >= a && x <= c && y >= b && y <= d && std::hypot(qx, qy) <= radius;
      }
      case Kind::Disc:
        return std::hypot(x - a, y - b) <= c;
      case Kind::Ring:
        return std::abs(std::hypot(x - a, y - b) - c) <= radius / 2.0f;
      case Kind::Line: {
        const float vx = c - a, vy = d - b;
        // Projects the point onto the segment and clamps to its ends, which yields the round caps
        // that Svg asks for. The ends must differ, because the squared length is the divisor.
        const float t = std::clamp(((x - a) * vx + (y - b) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        return std::hypot(x - (a + t * vx), y - (b + t * vy)) <= radius / 2.0f;
      }
      case Kind::EllipseRing: {
        // Distance to the ellipse, near enough for a stroke this thin.
        const float nx = (x - a) / c, ny = (y - b) / d;
        // k is 1 on the ellipse, and its distance from 1 divided by the slope of k, which is grad
        // / k, approximates the distance in picture units. For the hoop (radii 56 and 13, width
        // 10), a point 17 below the centre gives k = 1.308 and a distance of 4, within the half
        // width of 5. At the centre grad is 0, so the test below keeps the division from running.
        const float k = std::hypot(nx, ny);
        const float grad = std::hypot(nx / c, ny / d);
        return grad > 0.0f && std::abs(k - 1.0f) * k / grad <= radius / 2.0f;
      }
    }
    return false;
  }

  // Writes the shape as one SVG element. clipId must be the index ToSvg used for this shape's
  // clipPath, or the reference finds nothing.
  std::string Svg(int clipId) const {
    char text[320];
    const std::string fill = color.Hex();
    // Only Ring and Line insert this attribute, and those are the kinds Picture clips.
    const std::string clipAttr = clip ? " clip-path=\"url(#c" + std::to_string(clipId) + ")\"" : "";
    switch (kind) {
      case Kind::RoundRect:
        std::snprintf(text, sizeof text,
                      "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>", a, b,
                      c - a, d - b, radius, fill.c_str());
        break;
      case Kind::Disc:
        std::snprintf(text, sizeof text, "<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>", a, b, c,
                      fill.c_str());
        break;
      case Kind::Ring:
        std::snprintf(
            text, sizeof text,
            "<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"none\" stroke=\"%s\" stroke-width=\"%g\"%s/>", a, b,
            c, fill.c_str(), radius, clipAttr.c_str());
        break;
      case Kind::Line:
        std::snprintf(text, sizeof text,
                      "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"%g\" "
                      "stroke-linecap=\"round\"%s/>",
                      a, b, c, d, fill.c_str(), radius, clipAttr.c_str());
        break;
      case Kind::EllipseRing:
        std::snprintf(text, sizeof text,
                      "<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"none\" stroke=\"%s\" "
                      "stroke-width=\"%g\"/>",
                      a, b, c, d, fill.c_str(), radius);
        break;
    }
    return text;
  }
};

std::vector<Shape> Picture() {
  const Color night{0.09f, 0.13f, 0.25f}, board{0.96f, 0.97f, 1.0f}, orange{0.98f, 0.50f, 0.12f};
  const Color ember{0.93f, 0.38f, 0.08f}, seam{0.16f, 0.08f, 0.05f}, frame{0.86f, 0.20f, 0.24f};
  const Circle ball{128, 168, 62};
  using K = Shape::Kind;
  // Order is depth: later entries hide earlier ones. The shading ring is centred right of and
  // below the ball, so inside the clip it leaves a crescent on the upper left. The side seams are
  // circles centred 78 units out with radius 58, so they pass 20 units from the ball's centre.
  return {
      {K::RoundRect, 8, 8, 248, 248, 52, night, {}},
      // The board with its target square.
      {K::RoundRect, 52, 26, 204, 122, 10, board, {}},
      {K::RoundRect, 98, 58, 158, 112, 4, frame, {}},
      {K::RoundRect, 105, 65, 151, 112, 2, board, {}},
      // The ball, its shaded side and its seams.
      {K::Disc, ball.cx, ball.cy, ball.r, 0, 0, orange, {}},
      {K::Ring, ball.cx + 10, ball.cy + 6, ball.r + 4, 0, 22, ember, ball},
      {K::Line, ball.cx, ball.cy - ball.r, ball.cx, ball.cy + ball.r, 7, seam, ball},
      {K::Line, ball.cx - ball.r, ball.cy, ball.cx + ball.r, ball.cy, 7, seam, ball},
      {K::Ring, ball.cx - 78, ball.cy, 58, 0, 7, seam, ball},
      {K::Ring, ball.cx + 78, ball.cy, 58, 0, 7, seam, ball},
      // The ring in front of the ball.
      {K::EllipseRing, 128, 118, 56, 13, 10, frame, {}},
  };
}

std::string ToSvg(const std::vector<Shape>& shapes) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\" width=\"256\" height=\"256\">\n";
  svg += "<defs>\n";
  // Ids come from the shape's index, so they may skip numbers but always match the ones passed to
  // Svg below.
  for (std::size_t i = 0; i < shapes.size(); ++i)
    if (const auto& c = shapes[i].clip) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "<clipPath id=\"c%zu\"><circle cx=\"%g\" cy=\"%g\" r=\"%g\"/></clipPath>\n", i, c->cx,
                    c->cy, c->r);
      svg += text;
    }
  svg += "</defs>\n";
  for (std::size_t i = 0; i < shapes.size(); ++i) svg += shapes[i].Svg(static_cast<int>(i)) + "\n";
  return svg + "</svg>\n";
}

// Renders by sampling each pixel on a 4 by 4 grid; samples no shape covers stay transparent.
engine::Image ToImage(const std::vector<Shape>& shapes, int size) {
  constexpr int Samples = 4;  // per axis: smooth edges without a vector library
  engine::Image image(size, size, 4);
  const float scale = 256.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx) {
          // Samples sit at the centres of their grid cells. At size 16 a pixel spans 16 units, so
          // the first sample is at 2 and the next at 6.
          const float px = (static_cast<float>(x) + (sx + 0.5f) / Samples) * scale;
          const float py = (static_cast<float>(y) + (sy + 0.5f) / Samples) * scale;
          // Searches from the top shape down and stops at the first hit. As every shape is opaque,
          // this gives the same result as painting them in order.
          for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            if (it->Covers(px, py)) {
              r += it->color.r;
              g += it->color.g;
              b += it->color.b;
              a += 1.0f;
              break;
            }
        }
      std::uint8_t* p = image.Pixel(x, y);
      const float n = Samples * Samples;
      // Straight alpha: average the colour over the covered samples only.
      p[0] = static_cast<std::uint8_t>(a > 0 ? r / a * 255.0f + 0.5f : 0);
      p[1] = static_cast<std::uint8_t>(a > 0 ? g / a * 255.0f + 0.5f : 0);
      p[2] = static_cast<std::uint8_t>(a > 0 ? b / a * 255.0f + 0.5f : 0);
      // Alpha is the covered share: 8 of 16 samples give 128.
      p[3] = static_cast<std::uint8_t>(a / n * 255.0f + 0.5f);
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = AnswerToolOptions(argc, argv, "brondel-icongen", "OUT.svg OUT.png SIZE [OUT.png SIZE]..."); answered >= 0) return answered;
  // The program name, the SVG and one or more path and size pairs make argc even and at least 4.
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: brondel-icongen OUT.svg OUT.png SIZE [OUT.png SIZE]...\n");
    return 2;
  }
  struct Png {
    const char* path;
    int size;
  };
  // All sizes are checked before anything is written, so a bad one leaves no output behind.
  std::vector<Png> pngs;
  for (int i = 2; i < argc; i += 2) {
    char* end = nullptr;
    const long size = std::strtol(argv[i + 1], &end, 10);
    // Trailing text such as 32px leaves end short of the terminator and is refused.
    if (*argv[i + 1] == '\0' || *end != '\0' || size < 16 || size > 1024) {
      std::fprintf(stderr, "brondel-icongen: SIZE must be 16 to 1024, not %s\n", argv[i + 1]);
      return 2;
    }
    pngs.push_back({argv[i], static_cast<int>(size)});
  }
  const std::vector<Shape> shapes = Picture();
  if (!(std::ofstream(argv[1]) << ToSvg(shapes))) {
    std::fprintf(stderr, "brondel-icongen: cannot write %s\n", argv[1]);
    return 1;
  }
  // Each size is rendered afresh from the shapes, not scaled from another. The first failure ends
  // the run, and files already written stay.
  for (const Png& png : pngs)
    if (!engine::ImageCodec::WritePng(ToImage(shapes, png.size), png.path)) {
      std::fprintf(stderr, "brondel-icongen: cannot write %s\n", png.path);
      return 1;
    }
  return 0;
}
