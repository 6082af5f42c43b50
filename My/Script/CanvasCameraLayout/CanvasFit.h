#pragma once

#include "My/Script/CanvasCameraLayout/ScreenFitComponent.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Task;
}  // namespace engine

namespace TovrinAppTmpl {

// Sets the canvas scaler to match the width on narrow screens and the height otherwise.
class CanvasScreenAutoFix final : public ScreenFitComponent {
 public:
  void Awake() override;

 protected:
  void Fit() override;
};

// One frame after it starts, stretches `panel` over exactly the safe area.
class SetCanvasBounds final : public ScreenFitComponent {
 public:
  engine::Ref<engine::RectTransform> panel;

  void Start() override;
  void ApplySafeArea();

 protected:
  void Fit() override { ApplySafeArea(); }

 private:
  engine::Task FitAfterAFrame();
};

}  // namespace TovrinAppTmpl
