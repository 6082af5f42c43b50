/*
 * Builds the composite widgets, such as switches, tabs and animated labels, and the hoop wall with
 * its paintable looks. Each widget is assembled from the basic ui helpers, after which a
 * controller component is added and pointed at the parts it drives. Icons and wall surfaces are
 * computed from coordinates and fixed seeds, then kept in static storage and shared by later
 * callers. A wall look may be requested early so that a worker paints it; building the wall then
 * finds the same texture and wraps it in a material.
 */
#include "My/Scenes/WidgetBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Objects/WallMatChanger.h"
#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "My/Script/UIParts/TabButton.h"
#include "My/Script/Util/Blinking.h"
#include "My/Script/Util/MultiImageButton.h"
#include "My/Script/Util/TextLocalizer.h"
#include "engine/core/Image.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"

namespace {

// ---- Painting: deterministic, so every run (and every screenshot test) sees the same wall ----

float Hash(int x, int y, int seed) {
  // The casts to unsigned come first because these products overflow. Unsigned arithmetic wraps in
  // a defined way, which also covers negative coordinates, while signed overflow would be
  // undefined.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Keeping 24 bits and dividing by 2^24 gives a value from 0 up to but not including 1. A float
  // holds 24 bits exactly, so nothing rounds up to 1.
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

// Smooth value noise in 0..1, `scale` pixels per cell.
float Noise(float x, float y, float scale, int seed) {
  const float fx = x / scale, fy = y / scale;
  // floor, not a plain cast, picks the cell: a cast would round negative positions towards zero
  // and make two cells share index 0.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - ix, ty = fy - iy;
  // The easing flattens the slope at cell borders, so no grid shows. A quarter of the way through
  // a cell, t = 0.25 becomes 0.0625 × 2.5 = 0.156; halfway stays 0.5. The scale must not be zero.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Clamps first, then rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 stays at
// 255. Painters may therefore go outside 0..1 without wrapping round.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Fills an image that the caller has already allocated and hands the same buffer back by move.
// That lets the wall painters run on memory obtained elsewhere. colorAt is called once per pixel,
// row by row, and its alpha is dropped unless the image has four channels.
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

// Brick rows and concrete panels divide this size evenly: 512 / 32 is 16 rows, an even number, so
// the half-brick stagger carries on where the texture repeats, and 512 / 128 is 4 panels. Keep
// this in mind when changing any of these sizes.
constexpr int kWallSize = 512;

engine::Image WallCanvas() {
  return engine::Image(kWallSize, kWallSize, 3);
}

engine::Image BrickImage(engine::Image canvas) {
  constexpr int rowH = 32, brickW = 64, mortar = 4;
  return PaintImage(std::move(canvas), [](int x, int y) {
    const int row = y / rowH;
    // Odd rows shift by half a brick. The pixel (40, 40) is in row 1, so shifted is 72, which
    // gives column 1 with bx = 8 and by = 8, inside the brick.
    const int shifted = x + (row % 2) * (brickW / 2);
    const int col = shifted / brickW;
    const int bx = shifted % brickW, by = y % rowH;
    const float grit = Noise(float(x), float(y), 3.0f, 7) - 0.5f;
    // Mortar is drawn only on the low side of each cell; the next cell supplies the other side.
    // The visible brick is thus 60×28 out of a 64×32 cell.
    if (bx < mortar || by < mortar) {
      const float m = 0.74f + 0.08f * grit;
      return glm::vec4(m, m * 0.96f, m * 0.90f, 1.0f);
    }
    // Each brick fired a little differently; a faint darkening towards its edges reads as depth.
    const float tone = (Hash(col, row, 11) - 0.5f) * 0.16f;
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
    // The seam replaces the clouded tone instead of darkening it, so seams look alike across
    // panels; only the fine grain remains.
    if (px < seam || py < seam) g = 0.34f + grain;
    // Form-tie holes at the quarter points of every panel.
    for (int hx : {panel / 4, 3 * panel / 4})
      for (int hy : {panel / 4, 3 * panel / 4}) {
        // The holes are centred at 32 and 96 in both directions. Up to 4.5 pixels from a centre
        // the tone is a flat 0.30, and out to 6 it is darkened by 0.06 for a soft lip. The centres
        // are 64 apart, so no pixel belongs to two holes.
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
    // The gap returns early, before any grain is worked out, so the dark line between slats stays
    // even.
    if (sx < gap) return glm::vec4(0.07f, 0.045f, 0.03f, 1.0f);
    // Grain runs along the slat; a slow wobble keeps the lines from looking ruled.
    const float wobble = Noise(float(x), float(y), 40.0f, 31 + s) * 6.0f;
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
    // The cone's half-height grows from 12 at x = 32, where it meets the body, to 30 at x = 54.
    if (x >= 32 && x <= 54 && std::abs(y - cy) <= 12 + (x - 32) * (18.0f / 22.0f)) ink = true;  // cone
    if (on) {
      // Two sound arcs, 6 pixels thick with radii 16 and 28, are centred on the cone's mouth. The
      // front test keeps only a wedge to the right, since the full rings would run across the
      // speaker.
      const float d = std::hypot(x - 54, y - cy);
      const bool front = x > 58 && std::abs(y - cy) < (x - 54) * 1.1f;
      if (front && (std::abs(d - 16) < 3.0f || std::abs(d - 28) < 3.0f)) ink = true;
    } else {
      // The off picture has a cross centred at (74, 48): the two diagonals u = v and u = -v, cut
      // to a square 24 pixels wide.
      const float u = x - 74, v = y - cy;
      if (std::abs(u) <= 12 && std::abs(v) <= 12 && (std::abs(u - v) < 4.0f || std::abs(u + v) < 4.0f))
        ink = true;
    }
    // Clear pixels are white too, with only alpha at 0, so filtering at the edges does not mix in
    // a dark fringe.
    return glm::vec4(1.0f, 1.0f, 1.0f, ink ? 1.0f : 0.0f);
  });
}

// A padlock, white on clear, smoothed by 4×4 samples per pixel (row 0 at the top).
engine::TexturePtr LockTexture() {
  constexpr int w = 80, h = 96;
  // The order of the tests matters: the keyhole lies within the body, so it has to return false
  // before the body test is reached. The legs run down to y = 48 and the body starts at 44, so the
  // two overlap and leave no gap.
  auto inside = [](float x, float y) {
    const float ring = std::hypot(x - 40.0f, y - 40.0f);
    if (y <= 40.0f && ring <= 25.0f && ring >= 15.0f) return true;  // shackle
    if (y > 40.0f && y <= 48.0f && ((x >= 15 && x <= 25) || (x >= 55 && x <= 65))) return true;
    const float kx = x - 40.0f, ky = y - 62.0f;
    if (std::hypot(kx, ky) <= 7.0f || (std::abs(kx) <= 3.0f && ky >= 0 && ky <= 16.0f))
      return false;  // keyhole
    const float cx = std::clamp(x, 16.0f, 64.0f), cy = std::clamp(y, 52.0f, 84.0f);
    return std::hypot(x - cx, y - cy) <= 8.0f;  // body, corners rounded
  };
  return Paint(w, h, true, [&](int ix, int iy) {
    // The 16 samples sit at offsets 0.125, 0.375, 0.625 and 0.875 in each direction. A pixel with
    // 8 hits gets alpha 0.5.
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
      for (int sx = 0; sx < 4; ++sx) hits += inside(ix + (sx + 0.5f) / 4.0f, iy + (sy + 0.5f) / 4.0f) ? 1 : 0;
    return glm::vec4(1.0f, 1.0f, 1.0f, hits / 16.0f);
  });
}

// Rail, fill and handle of a slider inside `object`, which becomes the slider.
engine::Slider& SliderParts(engine::GameObject& object, float handleSize, glm::vec4 rail, glm::vec4 fill,
                            bool wholeNumbers) {
  auto& track = object.AddComponent<engine::UiImage>();
  track.color = rail;
  auto& slider = object.AddComponent<engine::Slider>();
  slider.wholeNumbers = wholeNumbers;
  // The rail doubles as the slider's target graphic. The fill ignores pointer hits so that it does
  // not cover the rail it lies on.
  slider.targetGraphic = engine::Ref<engine::Graphic>(&track);

  engine::GameObject& fillArea = ui::Node(object, "Fill Area", ui::Layout::Fill());
  engine::UiImage& fillImage = ui::Image(fillArea, "Fill", ui::Layout::Fill(), fill);
  fillImage.raycastTarget = false;
  auto* fillRect = fillImage.GetComponent<engine::RectTransform>();
  // The right anchor is pulled onto the left one and the size delta is zero, so the fill starts
  // with no width. The slider receives this rectangle below.
  fillRect->anchorMax = {0.0f, 1.0f};
  fillRect->sizeDelta = {0.0f, 0.0f};

  // The handle's centre travels between the rail's ends less half a handle, so it never
  // hangs over the edge.
  ui::Layout area = ui::Layout::Fill();
  // A switch 170 wide and 70 high has a handle of 63, so its centre has 170 - 63 = 107 to travel.
  area.size = {-handleSize, 0.0f};
  engine::GameObject& handleArea = ui::Node(object, "Handle Slide Area", area);
  ui::Layout knob;
  knob.anchorMin = {0.0f, 0.5f};
  knob.anchorMax = {0.0f, 0.5f};
  knob.size = {handleSize, handleSize};
  engine::UiImage& handle = ui::Image(handleArea, "Handle", knob, ui::colors::White);
  slider.fillRect = fillRect;
  slider.handleRect = handle.GetComponent<engine::RectTransform>();
  return slider;
}

}  // namespace

namespace ui {

SegmentController& Segments(engine::GameObject& parent, const std::string& name, const Layout& layout,
                            const std::vector<std::string>& labels, bool noEventIfSelected, int fontSize) {
  engine::GameObject& row = Node(parent, name, layout);
  auto& seg = row.AddComponent<SegmentController>();
  seg.isNoEventIfSelected = noEventIfSelected;
  const float n = static_cast<float>(std::max<std::size_t>(labels.size(), 1));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    Layout cell;
    // Each segment takes an equal share of the row through its anchors, so the row can have any
    // width. With four labels, segment 1 spans 0.25 to 0.5. The size of -8 then leaves a gap
    // between neighbours. An empty label list gives a row without buttons.
    cell.anchorMin = {static_cast<float>(i) / n, 0.0f};
    cell.anchorMax = {static_cast<float>(i + 1) / n, 1.0f};
    cell.size = {-8.0f, 0.0f};
    engine::Button& b =
        Button(row, name + "_" + std::to_string(i), labels[i], cell, nullptr, colors::Grey, fontSize);
    engine::UiImage& marker =
        Image(b.gameObject(), "Focus", Layout::Row(0.0f, 6.0f, 12.0f, 10.0f), colors::Gold);
    marker.raycastTarget = false;
    // All markers start hidden, and no segment is selected here. The caller or the controller has
    // to choose one.
    marker.gameObject().SetActive(false);
    // Both lists grow together, so one index finds a button and its marker. Keep the two pushes
    // paired.
    seg.btnSegItems.emplace_back(&b);
    seg.objFocuses.emplace_back(&marker.gameObject());
  }
  return seg;
}

SettingSlider& VolumeSlider(engine::GameObject& parent, const std::string& name, const Layout& layout) {
  engine::GameObject& box = Node(parent, name, layout);
  // A layout stretched by its anchors can have a size of 0 or less, which says nothing about the
  // height, so the proportions then fall back to 100.
  const float h = layout.size.y > 0.0f ? layout.size.y : 100.0f;
  engine::UiImage& icon =
      Image(box, "Icon", Layout::At({0.0f, 0.5f}, {h / 2.0f, 0.0f}, {h, h}), colors::White);
  icon.raycastTarget = false;
  icon.texture = SpeakerIcon(true);
  Layout rail;
  rail.anchorMin = {0.0f, 0.5f};
  rail.anchorMax = {1.0f, 0.5f};
  // The rail leaves room for the icon on its left. With h = 100 it is 160 narrower than the box
  // and its centre moves 65 to the right: 130 for the icon and its gap, and 15 spare at each end.
  rail.position = {(h + 30.0f) / 2.0f, 0.0f};
  rail.size = {-(h + 30.0f + h * 0.3f), h * 0.28f};
  engine::GameObject& sliderObject = Node(box, "Slider", rail);
  engine::Slider& slider =
      SliderParts(sliderObject, h * 0.6f, {0.25f, 0.28f, 0.36f, 1.0f}, colors::Orange, false);
  auto& setting = sliderObject.AddComponent<SettingSlider>();
  setting.slider = &slider;
  setting.imageIcon = &icon;
  setting.spriteIconOn = SpeakerIcon(true);
  setting.spriteIconOff = SpeakerIcon(false);
  // The group goes on the outer box, not on the slider, so that it covers the icon as well.
  setting.canvGp = &Group(box);
  return setting;
}

SettingSlider& Switch(engine::GameObject& parent, const std::string& name, const Layout& layout) {
  engine::GameObject& box = Node(parent, name, layout);
  const float h = layout.size.y > 0.0f ? layout.size.y : 80.0f;
  // The box itself becomes the slider, unlike in VolumeSlider, because no icon shares its space.
  // Whole numbers make the handle jump between steps instead of gliding, and the setting's icon
  // fields are left as they are.
  engine::Slider& slider =
      SliderParts(box, h * 0.9f, {0.30f, 0.32f, 0.38f, 1.0f}, {0.25f, 0.75f, 0.40f, 1.0f}, true);
  auto& setting = box.AddComponent<SettingSlider>();
  setting.slider = &slider;
  setting.canvGp = &Group(box);
  return setting;
}

TabButton& Tab(engine::GameObject& parent, const std::string& name, const std::string& caption,
               const Layout& layout, int tabIndex, int fontSize) {
  engine::Button& b = Button(parent, name, caption, layout, nullptr, colors::Panel, fontSize);
  auto& tab = b.gameObject().AddComponent<TabButton>();
  tab.tabIndex = tabIndex;
  tab.colorSelectedColor = colors::Gold;
  tab.colorDefault = colors::Grey;
  // Child 0 is the caption that Button has just created. The focus bar is added after this, and
  // putting it first would make this lookup return the wrong object.
  tab.textCaptions.emplace_back(
      b.gameObject().transform().GetChild(0).gameObject().GetComponent<engine::Text>());
  engine::UiImage& bar = Image(b.gameObject(), "Focus", Layout::Row(0.0f, 5.0f, 10.0f), colors::Gold);
  bar.raycastTarget = false;
  bar.gameObject().SetActive(false);
  tab.objFocus = &bar.gameObject();
  return tab;
}

EffectTextFixed& FixedEffectLabel(engine::GameObject& parent, const std::string& name,
                                  const std::string& text, int fontSize, const Layout& layout,
                                  glm::vec4 color) {
  engine::Text& label = Label(parent, name, text, fontSize, layout, color);
  label.bold = true;
  label.outline = true;
  auto& anim = label.gameObject().AddComponent<engine::AnimatedText>();
  anim.duration = 0.3;
  anim.popFrom = 0.6f;
  // The effect component goes on the same object as the animation and is given a reference to it.
  // Unlike PopupText, this label keeps its normal alpha, so the text is there before any animation
  // runs.
  auto& fx = label.gameObject().AddComponent<EffectTextFixed>();
  fx.animText = &anim;
  return fx;
}

EffectText& PopupText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      int fontSize, const Layout& layout, glm::vec4 color) {
  engine::Text& label = Label(parent, name, text, fontSize, layout, color);
  label.bold = true;
  label.outline = true;
  // The text starts fully transparent, so a popup does not show in the scene until its animation
  // brings it up.
  label.effectAlpha = 0.0f;
  auto& anim = label.gameObject().AddComponent<engine::AnimatedText>();
  anim.duration = 0.35;
  anim.holdTime = 0.5;
  anim.fadeOutDuration = 0.3;
  anim.rise = {0.0f, 90.0f};
  auto& fx = label.gameObject().AddComponent<EffectText>();
  fx.animText = &anim;
  return fx;
}

MultiImageButton& ImageButton(engine::GameObject& parent, const std::string& handlerName,
                              const std::string& label, const Layout& layout, std::function<void()> onClick,
                              glm::vec4 color, engine::TexturePtr icon, int fontSize) {
  engine::UiImage& plate = Image(parent, handlerName, layout, color);
  // This builds its own plate and does not go through Button, so the Cancel key role that Button
  // gives to "OnClickClose" is not set here.
  auto& button = plate.gameObject().AddComponent<MultiImageButton>();
  button.targetGraphic = engine::Ref<engine::Graphic>(&plate);
  if (onClick) button.onClick.AddListener(std::move(onClick));
  Layout textArea = Layout::Fill(12.0f);
  if (icon) {
    const float h = layout.size.y > 0.0f ? layout.size.y * 0.6f : 60.0f;
    engine::UiImage& iconImage =
        Image(plate.gameObject(), "Icon", Layout::At({0.0f, 0.5f}, {h * 0.5f + 24.0f, 0.0f}, {h, h}),
              colors::White);
    iconImage.texture = std::move(icon);
    iconImage.raycastTarget = false;
    // The text area gives up the icon's space on its left only. For a button 100 high, h is 60:
    // the area becomes 84 narrower and its centre moves 42 to the right, so the right edge stays
    // where it was.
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
  // Makes sure the object has a CanvasGroup before the blinking component is added. A group that
  // is already there is reused, so its other settings survive.
  Group(object);
  auto& blink = object.AddComponent<Blinking>();
  blink.fromAlpha = fromAlpha;
  blink.toAlpha = toAlpha;
  blink.during = during;
  return blink;
}

TextLocalizer& LocalizedLabel(engine::GameObject& parent, const std::string& name, const std::string& english,
                              const std::string& japanese, int fontSize, const Layout& layout,
                              glm::vec4 color) {
  // The label starts out in English with line breaks applied, while the localizer keeps both
  // strings as they were passed in.
  engine::Text& label = Label(parent, name, TextLocalizer::WithLineBreaks(english), fontSize, layout, color);
  auto& loc = label.gameObject().AddComponent<TextLocalizer>();
  loc.sEnglish = english;
  loc.sJapanese = japanese;
  return loc;
}

engine::TexturePtr LockIcon() {
  // Painted on the first call and shared from then on, so a change made to the returned texture
  // shows wherever the icon is used.
  static const engine::TexturePtr lock = LockTexture();
  return lock;
}

engine::TexturePtr SpeakerIcon(bool on) {
  // The first call paints both pictures, whichever one was asked for, so a later change of state
  // costs no painting.
  static const engine::TexturePtr onIcon = SpeakerTexture(true);
  static const engine::TexturePtr offIcon = SpeakerTexture(false);
  return on ? onIcon : offIcon;
}

}  // namespace ui

namespace {
// Each look is painted once for the run: the one shown first on a worker thread, ahead of its
// scene or while it is built, the others only when the player picks them.
std::array<engine::TexturePtr, WallLookCount>& WallTextures() {
  // The slots start out null, and PaintWallLook reads a null as not yet requested. They are tested
  // and filled without a lock, so requests must not come from two threads at once.
  static std::array<engine::TexturePtr, WallLookCount> textures;
  return textures;
}

void PaintWallLook(int look, bool inBackground) {
  // The order of the painters defines the look numbers: 0 brick, 1 concrete, 2 wood. The specular
  // and shininess tables in WallLookMaterials follow the same order. The index is not checked
  // here; both callers keep it in range.
  static constexpr std::array<engine::Image (*)(engine::Image), WallLookCount> painters{
      BrickImage, ConcreteImage, WoodImage};
  engine::TexturePtr& texture = WallTextures()[static_cast<std::size_t>(look)];
  // The first request decides how a look is painted. A look already set up for first use is not
  // moved to the worker later, so PaintWallLookAhead helps only if it runs before
  // WallLookMaterials.
  if (texture) return;
  const auto paint = painters[static_cast<std::size_t>(look)];
  // The shown look's pixels are allocated here, not by the worker (see StageSceneArt).
  texture = inBackground ? engine::Texture::PaintInBackground(
                               [paint, canvas = WallCanvas()]() mutable { return paint(std::move(canvas)); })
                         : engine::Texture::PaintOnFirstUse([paint] { return paint(WallCanvas()); });
  // Set on the texture object straight away, without waiting for the pixels.
  texture->repeat = true;
}
}  // namespace

void PaintWallLookAhead(int look) {
  // A number outside the range is ignored, so nothing is painted ahead for it.
  if (look >= 0 && look < WallLookCount) PaintWallLook(look, true);
}

std::vector<engine::Material> WallLookMaterials(int shownFirst) {
  // Every look gets a texture, but only the shown one is started on the worker. After
  // PaintWallLookAhead(2), a call with shownFirst = 2 finds slot 2 filled and starts no second
  // painting. A shownFirst outside the range leaves the looks not yet requested to be painted on
  // first use.
  for (int i = 0; i < WallLookCount; ++i) PaintWallLook(i, i == shownFirst);
  const auto& textures = WallTextures();
  std::vector<engine::Material> looks;
  // Brick and wood take a soft sheen; bare concrete stays matt.
  const float specular[WallLookCount] = {0.12f, 0.05f, 0.20f};
  const float shininess[WallLookCount] = {12.0f, 6.0f, 24.0f};
  for (int i = 0; i < WallLookCount; ++i) {
    engine::Material m;
    // The materials are new on each call, but they point to the shared textures, so several walls
    // cost only one painting per look.
    m.texture = textures[static_cast<std::size_t>(i)];
    m.specular = specular[i];
    m.shininess = shininess[i];
    m.rim = 0.05f;
    looks.push_back(std::move(m));
  }
  return looks;
}

WallMatChanger& BuildHoopWall(engine::Scene& scene, const std::string& name, const glm::vec3& position,
                              const glm::vec3& size, engine::Transform* parent) {
  engine::GameObject& wall = scene.CreateObject(name, parent);
  wall.transform().SetLocalPosition(position);
  // The stored look goes on at once, so the first frame shows it and no other look is painted.
  const DataManager* data = DataManager::Instance();
  const int stored = data ? data->WallMaterialFlag : 0;
  // A missing DataManager or a stored number outside the range falls back to look 0, brick. The
  // checked value is used as an index below, so it must be settled first.
  const int shown = stored >= 0 && stored < WallLookCount ? stored : 0;
  std::vector<engine::Material> looks = WallLookMaterials(shown);
  // The renderer gets its material before the list is moved into the changer. The other way round,
  // looks would be left empty by the move and this index would read past its end.
  wall.AddComponent<engine::MeshRenderer>(engine::MakeBox(size), looks[static_cast<std::size_t>(shown)]);
  auto& changer = wall.AddComponent<WallMatChanger>();
  changer.matWalls = std::move(looks);
  return changer;
}
