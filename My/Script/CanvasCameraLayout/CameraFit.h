#pragma once

#include "My/Script/CanvasCameraLayout/ScreenFitComponent.h"

// Widens a camera's view on screens taller than 9:16, so the width of the court stays in sight.
class CameraScreenAutoFix final : public ScreenFitComponent {
 public:
  void Awake() override;

 protected:
  void Fit() override;

 private:
  float baseFov_ = 0.0f;
};

// The application template's camera fitting, shared by the maker's games.
namespace TovrinAppTmpl {

// Widens the view when the screen is taller than a base aspect, scaled by kkk.
class CameraAdjustFieldOfViewAspect final : public ScreenFitComponent {
 public:
  int BaseAspectWidth = 16;
  int BaseAspectHeight = 9;
  float kkk = 1.0f;

  void Awake() override;

 protected:
  void Fit() override;

 private:
  float baseFov_ = 0.0f;
};

// Keeps the camera at x_aspect : y_aspect with bars above and below or left and right.
class CameraAspectFixed final : public ScreenFitComponent {
 public:
  float x_aspect = 9.0f;
  float y_aspect = 16.0f;

  void Awake() override;

 protected:
  void Fit() override;
};

}  // namespace TovrinAppTmpl
