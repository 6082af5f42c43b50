#include "My/Scenes/StageSceneArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/ThreadAffinity.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextRasterizer.h"

namespace stage_art {
namespace {
constexpr float Pi = 3.14159265358979f;

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Put(engine::Image& image, int x, int y, glm::vec3 c) {
  std::uint8_t* p = image.Pixel(x, y);
  p[0] = Byte(c.r);
  p[1] = Byte(c.g);
  p[2] = Byte(c.b);
  if (image.channels == 4) p[3] = 255;
}

template <class F>  // glm::vec3(float u, float v, int x, int y), inlined into the pixel loop
engine::Image PaintImage(engine::Image image, F&& f) {
  const int w = image.width, h = image.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(image, x, y, f((x + 0.5f) / w, (y + 0.5f) / h, x, y));
  return image;
}

template <class F>
engine::TexturePtr Paint(int w, int h, F&& f) {
  return std::make_shared<engine::Texture>(PaintImage(engine::Image(w, h, 3), std::forward<F>(f)));
}

// The pictures' sizes; their pixels are allocated by whoever asks for them (see InBackground).
// They are opaque, so RGB: a quarter less to hold until they are on the GPU.
engine::Image CourtCanvas() {
  return engine::Image(512, 1024, 3);
}
engine::Image BallCanvas() {
  return engine::Image(256, 128, 3);
}
engine::Image BackboardCanvas() {
  return engine::Image(320, 212, 3);
}

// Painted pictures are shared per look while any scene shows them: the next scene is built
// while the one it replaces is still up, so a retried stage, or a stage on the title's court,
// takes the texture painted before instead of painting hundreds of thousands of pixels again
// while the screen fades. A look nobody shows any more is let go, as memory counts too.
std::string LookKey(const char* kind, std::initializer_list<float> values, const std::string& text = {}) {
  std::string key = kind;
  for (float v : values) key.append(reinterpret_cast<const char*>(&v), sizeof v);
  return key + text;
}

// Looks painted ahead of the scene that shows them, kept here until that scene asks for them.
std::unordered_map<std::string, engine::TexturePtr>& PaintedAhead() {
  static std::unordered_map<std::string, engine::TexturePtr> ahead;
  return ahead;
}
bool paintingAhead = false;

template <class Make>
engine::TexturePtr PerLook(const std::string& key, Make&& make) {
  static std::unordered_map<std::string, std::weak_ptr<engine::Texture>> looks;
  std::weak_ptr<engine::Texture>& slot = looks[key];
  engine::TexturePtr texture = slot.lock();
  if (!texture) {
    texture = make();
    slot = texture;
  }
  if (paintingAhead)
    PaintedAhead()[key] = texture;
  else
    PaintedAhead().erase(key);  // the scene holds it from now on
  return texture;
}

engine::Image CourtImage(const CourtColors& c, engine::Image canvas);
engine::Image BallImage(bool colorBall, engine::Image canvas);
engine::Image BackboardImage(const CourtColors& c, engine::Image canvas);

// Pictures without text need nothing of the engine, so they are painted on a worker thread
// while the scene that shows them is built and faded in. Their pixels are allocated here, on the
// caller's thread: memory a worker allocates stays with that worker's heap once freed, and every
// scene change would leave another few megabytes behind.
template <class Make>
engine::TexturePtr InBackground(Make make) {
  return engine::Texture::PaintInBackground(std::move(make));
}

// Pictures with text need the fonts, which belong to the main thread: they are painted there by
// their first reader, which for a scene built behind a fade is the renderer preparing it, one
// picture a frame.
template <class Make>
engine::TexturePtr OnFirstUse(Make make) {
  return engine::Texture::PaintOnFirstUse([make = std::move(make)] {
    engine::CheckMainThread("a court picture with text");
    return engine::Image(make()->image());
  });
}

// Cheap repeatable grain for wood and plates.
float Hash(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Distance from p to the outline of a box of half extents b (negative inside).
float BoxDistance(glm::vec2 p, glm::vec2 b) {
  const glm::vec2 d = glm::abs(p) - b;
  return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}
}  // namespace

const CourtColors& ColorsFor(int stageType) {
  static const std::array<CourtColors, 6> table{{
      // A: a warm gym in the afternoon.
      {{0.80f, 0.58f, 0.36f},
       {0.78f, 0.30f, 0.16f},
       {0.97f, 0.96f, 0.92f},
       {0.98f, 0.52f, 0.12f},
       {0.55f, 0.75f, 0.95f},
       {1.0f, 0.95f, 0.86f},
       {0.48f, 0.47f, 0.52f},
       1.05f},
      // B: the cool blue arena.
      {{0.74f, 0.62f, 0.46f},
       {0.16f, 0.36f, 0.72f},
       {0.96f, 0.97f, 1.0f},
       {0.22f, 0.52f, 0.96f},
       {0.30f, 0.45f, 0.75f},
       {0.92f, 0.95f, 1.0f},
       {0.42f, 0.46f, 0.58f},
       1.0f},
      // C: green school court, the hoop swings.
      {{0.78f, 0.64f, 0.42f},
       {0.16f, 0.55f, 0.32f},
       {1.0f, 0.98f, 0.90f},
       {0.20f, 0.72f, 0.38f},
       {0.62f, 0.84f, 0.70f},
       {1.0f, 0.98f, 0.90f},
       {0.44f, 0.50f, 0.46f},
       1.0f},
      // D: purple evening court, the hoop drives back and forth.
      {{0.60f, 0.46f, 0.36f},
       {0.50f, 0.22f, 0.62f},
       {0.98f, 0.92f, 1.0f},
       {0.72f, 0.34f, 0.92f},
       {0.30f, 0.20f, 0.42f},
       {1.0f, 0.84f, 0.80f},
       {0.40f, 0.34f, 0.50f},
       0.95f},
      // E: sunset, the hoop circles.
      {{0.84f, 0.56f, 0.34f},
       {0.90f, 0.42f, 0.12f},
       {1.0f, 0.95f, 0.85f},
       {0.98f, 0.36f, 0.30f},
       {0.98f, 0.62f, 0.40f},
       {1.0f, 0.82f, 0.62f},
       {0.52f, 0.40f, 0.40f},
       1.05f},
      // F: night court under blue lights, the hoop floats.
      {{0.46f, 0.42f, 0.46f},
       {0.10f, 0.30f, 0.52f},
       {0.55f, 0.95f, 1.0f},
       {0.20f, 0.85f, 0.95f},
       {0.06f, 0.08f, 0.18f},
       {0.70f, 0.80f, 1.0f},
       {0.26f, 0.30f, 0.45f},
       0.9f},
  }};
  const int i = std::clamp(stageType, 1, 6) - 1;
  return table[static_cast<std::size_t>(i)];
}

engine::TexturePtr CourtTexture(const CourtColors& c) {
  return PerLook(LookKey("court", {c.wood.r, c.wood.g, c.wood.b, c.paint.r, c.paint.g, c.paint.b, c.lines.r,
                                   c.lines.g, c.lines.b}),
                 [&] {
                   return InBackground(
                       [c, canvas = CourtCanvas()]() mutable { return CourtImage(c, std::move(canvas)); });
                 });
}

void PaintAhead(const CourtColors& c) {
  paintingAhead = true;
  CourtTexture(c);
  BackboardTexture(c);
  paintingAhead = false;
}

engine::TexturePtr PaintCourt(const CourtColors& c) {
  return std::make_shared<engine::Texture>(CourtImage(c, CourtCanvas()));
}

namespace {
engine::Image CourtImage(const CourtColors& c, engine::Image canvas) {
  // The floor plane is 30 × 60 units; u runs along x, v along z from -5 to 55. The hoop hangs
  // over z = 23.4, so the key and the arcs are drawn around that point.
  constexpr float Width = 30.0f, Depth = 60.0f, ZStart = -5.0f, Hoop = 23.4f;
  return PaintImage(std::move(canvas), [&](float u, float v, int x, int y) {
    const float wx = (u - 0.5f) * Width, wz = ZStart + (1.0f - v) * Depth;  // first row is the far end
    // Planks along z, each a little different, with dark seams.
    const int plank = static_cast<int>(std::floor((wx + 15.0f) / 0.75f));
    const float inPlank = std::fmod(wx + 15.0f, 0.75f);
    const int board = static_cast<int>(std::floor((wz + 7.0f * Hash(plank, 3)) / 6.0f));
    float shade = 0.92f + 0.12f * Hash(plank, board) + 0.04f * (Hash(x, y) - 0.5f);
    if (inPlank < 0.04f) shade *= 0.78f;
    glm::vec3 col = c.wood * shade;
    const glm::vec2 p{wx, wz - Hoop};
    // The key: a painted lane from the baseline towards the player.
    const float key = BoxDistance(p - glm::vec2(0.0f, -4.2f), {3.0f, 4.2f});
    if (key < 0.0f) col = glm::mix(col, c.paint * shade, 0.85f);
    const float line = 0.09f;
    bool onLine = std::abs(key) < line;
    const float freeThrow = std::abs(glm::length(p - glm::vec2(0.0f, -8.4f)) - 3.0f);
    onLine |= freeThrow < line && p.y < -8.4f;
    const float three = std::abs(glm::length(p) - 13.0f);
    onLine |= three < line && p.y < 0.0f;
    onLine |= std::abs(std::abs(wx) - 12.0f) < line && wz > Hoop - 13.0f;
    const float center = std::abs(glm::length(glm::vec2(wx, wz - (Hoop - 24.0f))) - 3.0f);
    onLine |= center < line;
    onLine |= std::abs(wz - (Hoop - 24.0f)) < line && std::abs(wx) < 12.0f;
    if (onLine) col = c.lines;
    return col;
  });
}
}  // namespace

engine::TexturePtr BallTexture(bool colorBall) {
  return PerLook(colorBall ? "ball:colour" : "ball", [&] {
    return InBackground(
        [colorBall, canvas = BallCanvas()]() mutable { return BallImage(colorBall, std::move(canvas)); });
  });
}

engine::TexturePtr PaintBall(bool colorBall) {
  return std::make_shared<engine::Texture>(BallImage(colorBall, BallCanvas()));
}

namespace {
engine::Image BallImage(bool colorBall, engine::Image canvas) {
  const glm::vec3 leather = colorBall ? glm::vec3(0.98f, 0.80f, 0.12f) : glm::vec3(0.93f, 0.42f, 0.10f);
  const glm::vec3 other = colorBall ? glm::vec3(0.20f, 0.55f, 0.98f) : leather;
  const glm::vec3 seam{0.08f, 0.05f, 0.04f};
  return PaintImage(std::move(canvas), [&](float u, float v, int x, int y) {
    const float lon = u * 2.0f * Pi, lat = (v - 0.5f) * Pi;
    const glm::vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
    // Two great circles and two curved seams, as on a real ball.
    const float w = 0.035f;
    bool onSeam = std::abs(n.x) < w || std::abs(n.y) < w;
    onSeam |= std::abs(std::abs(n.z) - 0.72f - 0.18f * n.x * n.x) < w * 0.9f;
    const float pebble = 0.94f + 0.08f * Hash(x, y);
    const glm::vec3 base = colorBall && (n.x * n.y > 0.0f) ? other : leather;
    return onSeam ? seam : base * pebble;
  });
}
}  // namespace

engine::TexturePtr BackboardTexture(const CourtColors& c) {
  return PerLook(LookKey("backboard", {c.accent.r, c.accent.g, c.accent.b}), [&] {
    return InBackground(
        [c, canvas = BackboardCanvas()]() mutable { return BackboardImage(c, std::move(canvas)); });
  });
}

engine::TexturePtr PaintBackboard(const CourtColors& c) {
  return std::make_shared<engine::Texture>(BackboardImage(c, BackboardCanvas()));
}

namespace {
engine::Image BackboardImage(const CourtColors& c, engine::Image canvas) {
  // 5 × 3.3 units; the shooter's square sits above the ring, the ring 0.75 above the bottom.
  return PaintImage(std::move(canvas), [&](float u, float v, int, int) {
    const glm::vec2 p{(u - 0.5f) * 5.0f, (1.0f - v) * 3.3f};  // first row is the top
    glm::vec3 col{0.97f, 0.98f, 1.0f};
    const float frame = BoxDistance(p - glm::vec2(0.0f, 1.65f), {2.5f, 1.65f});
    if (frame > -0.12f) col = c.accent;
    const float square = std::abs(BoxDistance(p - glm::vec2(0.0f, 1.45f), {0.95f, 0.7f}));
    if (square < 0.07f) col = c.accent;
    return col;
  });
}

// Without fonts a caption cannot be written, and a picture painted without one must not stand
// in for the captioned picture later.
bool Fonts() {
  return engine::EventSystem::current() != nullptr;
}

// Writes `caption` in `ink` onto `texture`, centred on (cx, cy) in pixels, shrunk to fit `maxWidth`.
// Without fonts (a bare test engine) the picture stays as it is.
void Stamp(const engine::TexturePtr& texture, const std::string& caption, glm::vec3 ink, int pixelSize,
           int maxWidth, int cx, int cy) {
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events || caption.empty()) return;
  engine::TextRasterizer rasterizer(events->fonts());
  engine::TextStyle style;
  style.pixelSize = pixelSize;
  style.bold = true;
  engine::TextRaster raster = rasterizer.Render(caption, style);
  if (raster.fill.Empty()) return;
  if (raster.fill.width > maxWidth) {
    style.pixelSize = std::max(8, style.pixelSize * maxWidth / raster.fill.width);
    raster = rasterizer.Render(caption, style);
  }
  engine::Image image = texture->image();
  const int ox = cx - raster.fill.width / 2, oy = cy - raster.fill.height / 2;
  for (int y = 0; y < raster.fill.height; ++y)
    for (int x = 0; x < raster.fill.width; ++x) {
      const int tx = ox + x, ty = oy + y;
      if (tx < 0 || ty < 0 || tx >= image.width || ty >= image.height) continue;
      const std::uint8_t* src = raster.fill.Pixel(x, y);
      const float a = src[raster.fill.channels - 1] / 255.0f;
      if (a <= 0.0f) continue;
      // Text rows run top-down, like the texture's.
      std::uint8_t* out = image.Pixel(tx, ty);
      for (int ch = 0; ch < 3; ++ch) out[ch] = Byte(glm::mix(out[ch] / 255.0f, ink[ch], a));
    }
  texture->SetImage(std::move(image));
}
}  // namespace

engine::TexturePtr SignTexture(const std::string& caption, glm::vec3 plate, glm::vec3 ink, int width,
                               int height) {
  const std::string key = LookKey(
      Fonts() ? "sign" : "plate",
      {plate.r, plate.g, plate.b, ink.r, ink.g, ink.b, static_cast<float>(width), static_cast<float>(height)},
      caption);
  return PerLook(key,
                 [&] { return OnFirstUse([=] { return PaintSign(caption, plate, ink, width, height); }); });
}

engine::TexturePtr PaintSign(const std::string& caption, glm::vec3 plate, glm::vec3 ink, int width,
                             int height) {
  auto texture = Paint(width, height, [&](float u, float v, int, int) {
    const float edge = std::min(std::min(u, 1.0f - u) * width, std::min(v, 1.0f - v) * height);
    return edge < 6.0f ? plate * 0.7f : plate * (0.95f + 0.1f * v);
  });
  Stamp(texture, caption, ink, static_cast<int>(height * 0.55f), width - 24, width / 2, height / 2);
  return texture;
}

engine::TexturePtr NumberedBoardTexture(const CourtColors& c, int number) {
  return PerLook(
      LookKey(Fonts() ? "board" : "bare board", {c.accent.r, c.accent.g, c.accent.b}, std::to_string(number)),
      [&] { return OnFirstUse([c, number] { return PaintNumberedBoard(c, number); }); });
}

engine::TexturePtr PaintNumberedBoard(const CourtColors& c, int number) {
  // 2.2 × 1.5 units: a light board with a thick frame and the hoop's number big in the middle,
  // readable from the back of the court.
  constexpr int Width = 264, Height = 180;
  auto texture = Paint(Width, Height, [&](float u, float v, int, int) {
    const glm::vec2 p{(u - 0.5f) * 2.2f, (1.0f - v) * 1.5f};
    glm::vec3 col{0.97f, 0.98f, 1.0f};
    if (BoxDistance(p - glm::vec2(0.0f, 0.75f), {1.1f, 0.75f}) > -0.1f) col = c.accent;
    return col;
  });
  Stamp(texture, std::to_string(number), {0.10f, 0.12f, 0.20f}, 150, Width - 40, Width / 2, Height / 2 - 4);
  return texture;
}

}  // namespace stage_art
