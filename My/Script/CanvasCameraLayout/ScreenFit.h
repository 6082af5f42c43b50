#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/platform/Device.h"

// The arithmetic of fitting the 9:16 layout to a real screen, apart from the components that
// apply it, so every rule can be checked on its own. W and H are the screen in pixels; the safe
// area has its origin at the bottom left.
namespace screen_fit {

// The layout's own aspect, width over height.
inline constexpr float LayoutAspect = 0.5625f;

// A camera's vertical field of view on a screen taller than 9:16 widens in proportion.
float TallScreenFov(float baseFov, int w, int h);
// The template's aspect rule: a base aspect of width × height against the screen, scaled by kkk.
float AspectAdjustedFov(float baseFov, int baseAspectWidth, int baseAspectHeight, float kkk, int w, int h);
// The camera rectangle (x, y, width, height, normalised) that keeps x_aspect : y_aspect with bars.
glm::vec4 CalcAspect(float xAspect, float yAspect, int w, int h);
// A canvas matches the width on screens narrower than 9:16, the height otherwise.
float CanvasMatch(int w, int h);

// Whether the safe area leaves a strip at the top or bottom worth moving for.
bool SafeAreaIsShort(const engine::ScreenRect& safe, int h);
// The header's new vertical anchored position, moved down by the top inset in canvas units.
float HeaderY(const engine::ScreenRect& safe, int h, float refY);
// What the footer's vertical anchored position gains: the bottom inset in canvas units.
float FooterPosLift(const engine::ScreenRect& safe, int h, float refY);

// On screens narrower than 9:16 with the width matched: pixels per canvas unit, and the pixels by
// which the screen is taller than the reference layout. Nullopt on 9:16 and wider screens.
struct ExtraHeight {
  float unit = 1.0f;
  float pixels = 0.0f;
};
std::optional<ExtraHeight> ExtraHeightOf(int w, int h, glm::vec2 reference);
// The footer's height offset takes 55 % of the extra height; a height-fill element takes it all.
float FooterHeight(const ExtraHeight& extra);
float HeightFillGain(const ExtraHeight& extra);

// The anchors that make a panel cover exactly the safe area.
struct Anchors {
  glm::vec2 min{0.0f};
  glm::vec2 max{1.0f};
};
Anchors SafeAreaAnchors(const engine::ScreenRect& safe, int w, int h);

}  // namespace screen_fit
