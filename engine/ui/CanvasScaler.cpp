/*
 * Turns a screen size into the factor from canvas units to pixels, either fixed or blended from
 * the width and height ratios.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ScaleWithScreenSize(glm::vec2 reference, float match, int screenWidth, int screenHeight) {
  // A zero-sized window (minimised) or an unset reference would give log(0): keep 1.
  if (screenWidth <= 0 || screenHeight <= 0 || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  const float t = std::clamp(match, 0.0f, 1.0f);
  const float logW = std::log2(screenWidth / reference.x);
  const float logH = std::log2(screenHeight / reference.y);
  // Reference 1080×1920 on a 2160×1920 screen: logW is 1, logH is 0, so match 0.5 gives 2^0.5,
  // about 1.41.
  return std::exp2(logW + (logH - logW) * t);
}

float CanvasScaler::ScaleFactorFor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  return ScaleWithScreenSize(referenceResolution, matchWidthOrHeight, screenWidth, screenHeight);
}

}  // namespace engine
