#include "engine/ui/UiInventory.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8Text.h"

namespace engine {
namespace {

// Screen box (x0, y0, x1, y1, bottom-left origin) → x, y, width, height from the top left.
glm::vec4 TopLeftRect(const glm::vec4& b) {
  return {b.x, static_cast<float>(Screen::height()) - b.w, b.z - b.x, b.w - b.y};
}
glm::vec4 Cut(const glm::vec4& b, const UiClip& clip) {
  if (!clip.active) return b;
  glm::vec4 r{std::max(b.x, clip.box.x), std::max(b.y, clip.box.y), std::min(b.z, clip.box.z),
              std::min(b.w, clip.box.w)};
  r.z = std::max(r.z, r.x);
  r.w = std::max(r.w, r.y);
  return r;
}

// Code points that draw nothing of their own: breaks, spaces, joiners and variation selectors.
bool DrawsNothing(char32_t c) {
  return c < 0x20 || c == U' ' || c == 0x3000 || c == 0x200B || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

std::string KindOf(const GameObject& object, const Graphic& graphic) {
  if (object.GetComponent<InputField>()) return "input";
  if (object.GetComponent<Slider>()) return "slider";
  if (object.GetComponent<Selectable>()) return "button";
  if (dynamic_cast<const Text*>(&graphic)) return "text";
  return "image";
}

// The control a hit on `object` goes to: the nearest selectable at or above it.
const GameObject* ControlOf(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parentObject())
    if (o->GetComponent<Selectable>()) return o;
  return nullptr;
}

// Whether a tap at some point of the box reaches the control: a grid of points, so a control
// half under another still counts.
bool Reachable(const UiFrame& frame, const GameObject& control, const glm::vec4& box) {
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      const glm::vec2 p{glm::mix(box.x + 1.0f, box.z - 1.0f, i / float(kSteps)),
                        glm::mix(box.y + 1.0f, box.w - 1.0f, j / float(kSteps))};
      const UiFrame::Element* hit = frame.Raycast(p);
      if (hit && ControlOf(&hit->graphic->gameObject()) == &control) return true;
    }
  return false;
}

void DescribeText(Text& text, const UiFrame::Element& e, FontLibrary& fonts, UiItem& item) {
  const float s = e.ctx.canvasScale > 0.0f ? e.ctx.canvasScale : 1.0f;
  text.Rebuild(s, e.ctx.rect.size);
  item.text = text.text;
  const glm::ivec2 pixels = text.pixelSize();
  if (pixels.x <= 0) return;
  // Where the drawn block lands, as the draw pass places it.
  const glm::vec2 tex = glm::vec2(pixels) / s;
  const float pad = static_cast<float>(text.padding()) / s;
  const glm::vec2 body = tex - 2.0f * pad;
  const UiRect& r = e.ctx.rect;
  const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  glm::vec2 lo;
  lo.x = column == 0 ? r.min.x : column == 1 ? r.center().x - body.x * 0.5f : r.max().x - body.x;
  lo.y = row == 0 ? r.max().y - body.y : row == 1 ? r.center().y - body.y * 0.5f : r.min.y;
  const glm::vec4 block = BoundsOf(Corners(e.ctx.world, lo, lo + body));
  item.rect = TopLeftRect(Cut(block, e.ctx.clip));

  // Screen pixels per canvas unit along the text's height (a popping panel scales it).
  const float yScale = glm::length(glm::vec2(e.ctx.world[1]));
  const int rasterPx = std::max(1, static_cast<int>(std::lround(text.renderedFontSize() * s)));
  std::vector<TTF_Font*> chain = fonts.Chain(text.font, rasterPx, text.bold, 0);
  if (!chain.empty()) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(chain[0], U'H', &minx, &maxx, &miny, &maxy, &advance) == 0)
      item.px = static_cast<int>(std::lround(maxy * yScale / s));
  }
  for (char32_t c : DecodeUtf8(text.text)) {
    if (DrawsNothing(c)) continue;
    const bool drawn = fonts.Draws(chain, c);
    if (!drawn && std::find(item.missingGlyphs.begin(), item.missingGlyphs.end(), c) == item.missingGlyphs.end())
      item.missingGlyphs.push_back(c);
  }

  // Shrunk to fit, or running out of its rectangle: a little more than a line's leading below
  // or a pixel to the side is allowed, since the line box is taller than the letters.
  const float outX = (block.z - block.x) - (e.bounds.z - e.bounds.x);
  const float outY = (block.w - block.y) - (e.bounds.w - e.bounds.y);
  const float lineSlack = 0.25f * text.renderedFontSize() * yScale;
  item.clipped = text.renderedFontSize() < text.fontSize || outX > 1.5f || outY > lineSlack;
}

}  // namespace

std::vector<UiItem> UiInventory(EventSystem& events) {
  const UiFrame& frame = events.CurrentLayout();
  FontLibrary& fonts = events.fonts();
  std::vector<UiItem> items;
  for (const UiFrame::Element& e : frame.elements()) {
    Graphic& g = *e.graphic;
    GameObject& object = g.gameObject();
    if (!e.ctx.clip.Overlaps(e.bounds)) continue;
    const float alpha = e.ctx.alpha * g.color.a * g.stateTint.a * g.effectAlpha;
    auto* text = dynamic_cast<Text*>(&g);
    const auto* control = object.GetComponent<Selectable>();
    const bool canvasHears = frame.canvases()[static_cast<std::size_t>(e.canvas)].receivesPointer;
    const glm::vec4 box = Cut(e.bounds, e.ctx.clip);
    const bool reachable = control && !text && control->IsActiveAndEnabled() && control->IsInteractable() &&
                           canvasHears && g.raycastTarget && e.blocksRaycasts && Reachable(frame, object, box);
    if (!reachable && (alpha <= 0.02f || (text && text->text.empty()))) continue;
    UiItem item;
    item.name = object.name();
    item.kind = text ? "text" : KindOf(object, g);
    item.rect = TopLeftRect(box);
    item.interactable = reachable;
    const float canvasScale = e.ctx.canvasScale > 0.0f ? e.ctx.canvasScale : 1.0f;
    item.scale = glm::length(glm::vec2(e.ctx.world[1])) / canvasScale;
    if (text) DescribeText(*text, e, fonts, item);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace engine
