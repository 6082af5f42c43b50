/*
 * Paints wall and speaker textures by arithmetic alone, and builds icon buttons and blinking
 * objects. Hash gives a repeatable number for a grid cell, Noise blends those into smooth
 * patterns, and the wall painters turn both into brick, concrete and wood through PaintImage.
 * WallTextures holds one slot per look, and PaintWallLook fills a slot once. PaintWallLookAhead
 * may start a look early; WallLookMaterials fills whatever is still empty and wraps each texture
 * in a material.
 */
#include "My/Script/UiKit/WidgetBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "My/Script/Util/Blinking.h"
#include "My/Script/Util/MultiImageButton.h"
#include "engine/core/Image.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace {

// ---- Painting: deterministic, so every run (and every screenshot test) sees the same wall ----

float Hash(int x, int y, int seed) {
  // The casts to unsigned matter: these products overflow, which wraps for unsigned values but is
  // undefined for signed ones.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits fit a float exactly, and dividing by 2^24 gives 0 up to, but not including, 1.
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

// Smooth value noise in 0..1, `scale` pixels per cell.
float Noise(float x, float y, float scale, int seed) {
  const float fx = x / scale, fy = y / scale;
  // floor, not a bare cast, which would round negative coordinates towards zero and into the wrong
  // cell.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - ix, ty = fy - iy;
  // Smoothstep weights have zero slope at 0 and 1, so neighbouring cells join without a crease; tx
  // = 0.25 becomes about 0.156.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  // Blends along the cell's top edge, then along its bottom edge, then between the two by sy.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Takes the image by value and hands it back, so a caller can move in a buffer allocated
// elsewhere. Every pixel is overwritten, and alpha is written only for four channels.
template <class F>
engine::Image PaintImage(engine::Image image, F&& colorAt) {
  const bool alpha = image.channels == 4;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const glm::vec4 c = colorAt(x, y);
      std::uint8_t* p = image.Pixel(x, y);
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      if (alpha) p[3] = Byte(c.a);
    }
  return image;
}

template <class F>
engine::TexturePtr Paint(int w, int h, bool alpha, F&& colorAt) {
  auto texture = std::make_shared<engine::Texture>(
      PaintImage(engine::Image(w, h, alpha ? 4 : 3), std::forward<F>(colorAt)));
  texture->repeat = true;
  return texture;
}

// Holds 16 brick rows of 32, 8 bricks of 64 and 4 concrete panels of 128 without remainder, so
// those joints line up where the texture repeats.
constexpr int kWallSize = 512;

engine::Image WallCanvas() {
  return engine::Image(kWallSize, kWallSize, 3);
}

engine::Image BrickImage(engine::Image canvas) {
  constexpr int rowH = 32, brickW = 64, mortar = 4;
  return PaintImage(std::move(canvas), [](int x, int y) {
    const int row = y / rowH;
    // Odd rows move by half a brick. Pixel (40, 40) is in row 1: shifted is 72, so col = 1, bx = 8
    // and by = 8, which is past the 4 pixels of mortar and on the brick's face.
    const int shifted = x + (row % 2) * (brickW / 2);
    const int col = shifted / brickW;
    const int bx = shifted % brickW, by = y % rowH;
    const float grit = Noise(float(x), float(y), 3.0f, 7) - 0.5f;
    if (bx < mortar || by < mortar) {
      const float m = 0.74f + 0.08f * grit;
      return glm::vec4(m, m * 0.96f, m * 0.90f, 1.0f);
    }
    // Each brick fired a little differently; a faint darkening towards its edges reads as depth.
    const float tone = (Hash(col, row, 11) - 0.5f) * 0.16f;
    // Takes the smallest distance to the four borders of the brick's face; values 0 to 2 darken,
    // giving a rim 3 pixels wide.
    const float edge =
        std::min({bx - mortar, brickW - 1 - bx, by - mortar, rowH - 1 - by}) < 3 ? -0.05f : 0.0f;
    const float speck = (Noise(float(x), float(y), 6.0f, 13) - 0.5f) * 0.10f + grit * 0.06f;
    const float k = 1.0f + tone + edge + speck;
    return glm::vec4(0.64f * k, 0.23f * k, 0.16f * k, 1.0f);
  });
}

engine::Image ConcreteImage(engine::Image canvas) {
  constexpr int panel = 128, seam = 3;
  return PaintImage(std::move(canvas), [](int x, int y) {
    const int px = x % panel, py = y % panel;
    const float cloud = (Noise(float(x), float(y), 48.0f, 21) - 0.5f) * 0.10f;
    const float grain = (Noise(float(x), float(y), 2.0f, 23) - 0.5f) * 0.06f;
    const float panelTone = (Hash(x / panel, y / panel, 25) - 0.5f) * 0.05f;
    float g = 0.60f + cloud + grain + panelTone;
    // A seam replaces the panel's tone but keeps the fine grain. Holes are drawn after it.
    if (px < seam || py < seam) g = 0.34f + grain;
    // Form-tie holes at the quarter points of every panel.
    for (int hx : {panel / 4, 3 * panel / 4})
      for (int hy : {panel / 4, 3 * panel / 4}) {
        // Centres lie at 32 and 96 on both axes. Within 4.5 pixels the hole has one flat dark
        // tone; from there to 6 the concrete is only dimmed a little.
        const float d = std::hypot(float(px - hx), float(py - hy));
        if (d < 4.5f)
          g = 0.30f;
        else if (d < 6.0f)
          g -= 0.06f;
      }
    return glm::vec4(g, g * 1.01f, g * 1.03f, 1.0f);
  });
}

engine::Image WoodImage(engine::Image canvas) {
  constexpr int slat = 48, gap = 4;
  return PaintImage(std::move(canvas), [](int x, int y) {
    const int s = x / slat, sx = x % slat;
    // The first 4 of every 48 columns are the dark gap before the slat.
    if (sx < gap) return glm::vec4(0.07f, 0.045f, 0.03f, 1.0f);
    // Grain runs along the slat; a slow wobble keeps the lines from looking ruled.
    const float wobble = Noise(float(x), float(y), 40.0f, 31 + s) * 6.0f;
    // The sine runs across the slat, with a line about every 2π / 0.9 ≈ 7 pixels. Adding s * 1.7
    // shifts the phase so that neighbouring slats differ.
    const float grain = 0.5f + 0.5f * std::sin((sx + wobble) * 0.9f + s * 1.7f);
    const float tone = (Hash(s, 0, 33) - 0.5f) * 0.18f;
    const float knot = Noise(float(x), float(y), 5.0f, 35) * 0.05f;
    const float k = 0.82f + 0.22f * grain + tone + knot;
    return glm::vec4(0.34f * k, 0.20f * k, 0.11f * k, 1.0f);
  });
}

engine::TexturePtr SpeakerTexture(bool on) {
  constexpr int n = 96;
  return Paint(n, n, true, [on](int ix, int iy) {
    const float x = ix + 0.5f, y = iy + 0.5f, cy = n / 2.0f;
    bool ink = false;
    if (x >= 12 && x <= 32 && std::abs(y - cy) <= 12) ink = true;                               // body
    // The half-height grows from 12 at x = 32, level with the body, to 30 at x = 54.
    if (x >= 32 && x <= 54 && std::abs(y - cy) <= 12 + (x - 32) * (18.0f / 22.0f)) ink = true;  // cone
    if (on) {
      // Two sound waves: arcs of radius 16 and 28 around the cone's mouth, each 6 pixels thick and
      // cut to a wedge opening to the right.
      const float d = std::hypot(x - 54, y - cy);
      const bool front = x > 58 && std::abs(y - cy) < (x - 54) * 1.1f;
      if (front && (std::abs(d - 16) < 3.0f || std::abs(d - 28) < 3.0f)) ink = true;
    } else {
      // When off, a cross centred at x = 74: the two diagonals, clipped to a square reaching 12
      // pixels each way.
      const float u = x - 74, v = y - cy;
      if (std::abs(u) <= 12 && std::abs(v) <= 12 && (std::abs(u - v) < 4.0f || std::abs(u + v) < 4.0f))
        ink = true;
    }
    // Clear pixels stay white too, so smoothing at the edges mixes in no dark colour.
    return glm::vec4(1.0f, 1.0f, 1.0f, ink ? 1.0f : 0.0f);
  });
}

}  // namespace

namespace ui {

MultiImageButton& ImageButton(engine::GameObject& parent, const std::string& handlerName,
                              const std::string& label, const Layout& layout, std::function<void()> onClick,
                              glm::vec4 color, engine::TexturePtr icon, int fontSize) {
  engine::UiImage& plate = Image(parent, handlerName, layout, color);
  auto& button = plate.gameObject().AddComponent<MultiImageButton>();
  button.targetGraphic = engine::Ref<engine::Graphic>(&plate);
  if (onClick) button.onClick.AddListener(std::move(onClick));
  Layout textArea = Layout::Fill(12.0f);
  if (icon) {
    // The icon takes 60% of the button's height, or 60 units when the layout gives no positive
    // height. For a height of 150, h = 90 and the icon spans 24 to 114 from the left edge. The
    // text area then narrows by 114 and moves right by 57, which leaves its right edge where it
    // was.
    const float h = layout.size.y > 0.0f ? layout.size.y * 0.6f : 60.0f;
    engine::UiImage& iconImage =
        Image(plate.gameObject(), "Icon", Layout::At({0.0f, 0.5f}, {h * 0.5f + 24.0f, 0.0f}, {h, h}),
              colors::White);
    iconImage.texture = std::move(icon);
    iconImage.raycastTarget = false;
    textArea.position.x = (h + 24.0f) / 2.0f;
    textArea.size.x -= h + 24.0f;
  }
  engine::Text& text = Label(plate.gameObject(), "Text", label, fontSize, textArea);
  text.bold = true;
  text.outline = true;
  text.outlineColor = {0.0f, 0.0f, 0.0f, 0.45f};
  return button;
}

Blinking& Blink(engine::GameObject& object, float fromAlpha, float toAlpha, float during) {
  // Makes sure a CanvasGroup is there before Blinking is added; the returned reference is not
  // needed.
  Group(object);
  auto& blink = object.AddComponent<Blinking>();
  blink.fromAlpha = fromAlpha;
  blink.toAlpha = toAlpha;
  blink.during = during;
  return blink;
}

engine::TexturePtr SpeakerIcon(bool on) {
  // Both icons are painted on the first call, whichever one is asked for, and shared from then on.
  static const engine::TexturePtr onIcon = SpeakerTexture(true);
  static const engine::TexturePtr offIcon = SpeakerTexture(false);
  return on ? onIcon : offIcon;
}

}  // namespace ui

namespace {
// Each look is painted once for the run: the one shown first on a worker thread, ahead of its
// scene or while it is built, the others only when the player picks them.
std::array<engine::TexturePtr, WallLookCount>& WallTextures() {
  static std::array<engine::TexturePtr, WallLookCount> textures;
  return textures;
}

void PaintWallLook(int look, bool inBackground) {
  // The order defines the look numbers: 0 brick, 1 concrete, 2 wood. The specular and shininess
  // tables in WallLookMaterials must follow it.
  static constexpr std::array<engine::Image (*)(engine::Image), WallLookCount> painters{
      BrickImage, ConcreteImage, WoodImage};
  engine::TexturePtr& texture = WallTextures()[static_cast<std::size_t>(look)];
  // A filled slot stays as it is, however it was started. After PaintWallLookAhead(1), a call of
  // WallLookMaterials(1) keeps that texture and sets up only looks 0 and 2, for painting on first
  // use.
  if (texture) return;
  const auto paint = painters[static_cast<std::size_t>(look)];
  // The shown look's pixels are allocated here, not by the worker (see StageSceneArt).
  texture = inBackground ? engine::Texture::PaintInBackground(
                               [paint, canvas = WallCanvas()]() mutable { return paint(std::move(canvas)); })
                         : engine::Texture::PaintOnFirstUse([paint] { return paint(WallCanvas()); });
  texture->repeat = true;
}
}  // namespace

void PaintWallLookAhead(int look) {
  // The range test belongs here because PaintWallLook indexes its arrays unchecked; other numbers
  // are ignored.
  if (look >= 0 && look < WallLookCount) PaintWallLook(look, true);
}

std::vector<engine::Material> WallLookMaterials(int shownFirst) {
  // A `shownFirst` outside the range matches no look, so slots still empty are then all left to
  // their first use.
  for (int i = 0; i < WallLookCount; ++i) PaintWallLook(i, i == shownFirst);
  const auto& textures = WallTextures();
  std::vector<engine::Material> looks;
  // Brick and wood take a soft sheen; bare concrete stays matt.
  const float specular[WallLookCount] = {0.12f, 0.05f, 0.20f};
  const float shininess[WallLookCount] = {12.0f, 6.0f, 24.0f};
  for (int i = 0; i < WallLookCount; ++i) {
    engine::Material m;
    m.texture = textures[static_cast<std::size_t>(i)];
    m.specular = specular[i];
    m.shininess = shininess[i];
    m.rim = 0.05f;
    looks.push_back(std::move(m));
  }
  return looks;
}
