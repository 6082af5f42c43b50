/*
 * Pure calculations that turn screen sizes and safe areas into fields of view, viewports, anchors
 * and canvas distances. They keep no state; the fitting components pass in the current screen and
 * apply the results.
 */
#include "My/Script/CanvasCameraLayout/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace screen_fit {

float TallScreenFov(float baseFov, int w, int h) {
  if (w <= 0 || h <= 0) return baseFov;
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  // At 9:18 the factor is 0.5625 / 0.5 = 1.125, so a view of 60 becomes 67.5. Wider screens keep
  // the base, as max holds the factor at 1.
  return baseFov * std::max(1.0f, LayoutAspect / aspect);
}

float AspectAdjustedFov(float baseFov, int baseAspectWidth, int baseAspectHeight, float kkk, int w, int h) {
  if (w <= 0 || h <= 0 || baseAspectWidth == 0) return baseFov;
  const float b = static_cast<float>(baseAspectHeight) / static_cast<float>(baseAspectWidth);
  const float s = static_cast<float>(h) / static_cast<float>(w);
  if (!(b < s)) return baseFov;
  const float r = s / b * kkk;
  // For base 16 by 9 on 1600 by 1200, s / b is 0.75 / 0.5625 = 1.33, so with kkk 1 a view of 60
  // becomes 80. A small kkk can't narrow the view below its base.
  return r > 1.0f ? baseFov * r : baseFov;
}

glm::vec4 CalcAspect(float xAspect, float yAspect, int w, int h) {
  if (w <= 0 || h <= 0 || xAspect <= 0.0f || yAspect <= 0.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float target = xAspect / yAspect;
  const float k = (static_cast<float>(w) / static_cast<float>(h)) / target;
  // Below 1 the screen is too narrow, so the bars go above and below. A 9:16 target on 900 by 800
  // gives k = 2: half the width, starting at 0.25.
  if (k < 1.0f) return {0.0f, (1.0f - k) / 2.0f, 1.0f, k};
  return {(1.0f - 1.0f / k) / 2.0f, 0.0f, 1.0f / k, 1.0f};
}

float CanvasMatch(int w, int h) {
  if (h <= 0) return 1.0f;
  return static_cast<float>(w) / static_cast<float>(h) < LayoutAspect ? 0.0f : 1.0f;
}

bool SafeAreaIsShort(const engine::ScreenRect& safe, int h) {
  // One pixel of difference is tolerated: on a height of 2000, 1999 is not short but 1998 is.
  return safe.height < static_cast<float>(h) - 1.0f;
}

float HeaderY(const engine::ScreenRect& safe, int h, float refY) {
  // y counts from the bottom, so the top inset is what remains above. Height 2000 with y 60 and
  // safe height 1840 leaves 100 pixels, or -50 at refY 1000.
  const float top = static_cast<float>(h) - (safe.height + safe.y);
  return -std::trunc(top * (refY / static_cast<float>(h)));
}

float FooterPosLift(const engine::ScreenRect& safe, int h, float refY) {
  return std::trunc(safe.y * (refY / static_cast<float>(h)));
}

std::optional<ExtraHeight> ExtraHeightOf(int w, int h, glm::vec2 reference) {
  if (w <= 0 || h <= 0 || reference.x <= 0.0f) return std::nullopt;
  if (!(static_cast<float>(w) / static_cast<float>(h) < LayoutAspect)) return std::nullopt;
  ExtraHeight e;
  e.unit = static_cast<float>(w) / reference.x;
  // For 1080 by 2400 with reference 540 by 960, unit is 2 and pixels is 2400 - 1920 = 480.
  // FooterHeight then gives 132 and HeightFillGain 240.
  e.pixels = static_cast<float>(h) - reference.y * e.unit;
  return e;
}

float FooterHeight(const ExtraHeight& extra) {
  return extra.pixels * 0.55f / extra.unit;
}
float HeightFillGain(const ExtraHeight& extra) {
  return extra.pixels / extra.unit;
}

Anchors SafeAreaAnchors(const engine::ScreenRect& safe, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  return {{safe.x / fw, safe.y / fh}, {(safe.x + safe.width) / fw, (safe.y + safe.height) / fh}};
}

}  // namespace screen_fit
