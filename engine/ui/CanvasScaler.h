#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// Scales a canvas so that a layout made for referenceResolution fits the screen. With
// ScaleWithScreenSize the width and height ratios are blended in log space by
// matchWidthOrHeight (0 = match width, 1 = match height), so 0.5 never over- or under-shoots.
class CanvasScaler final : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // ConstantPixelSize only

  float ScaleFactorFor(int screenWidth, int screenHeight) const;
  static float ScaleWithScreenSize(glm::vec2 reference, float match, int screenWidth, int screenHeight);
};

}  // namespace engine
