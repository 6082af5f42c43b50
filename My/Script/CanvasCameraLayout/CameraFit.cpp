/*
 * Fits cameras to the screen's shape with the screen_fit formulas, either by widening the field of
 * view or by shrinking the viewport. Objects without a camera are left alone.
 */
#include "My/Script/CanvasCameraLayout/CameraFit.h"

#include "My/Script/CanvasCameraLayout/ScreenFit.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

void CameraScreenAutoFix::Awake() {
  // Saved before the first fit, so later fits start from the scene's value and the widening
  // doesn't build up.
  if (auto* camera = GetComponent<engine::Camera>()) baseFov_ = camera->fieldOfView;
  FitNow();
}

void CameraScreenAutoFix::Fit() {
  if (auto* camera = GetComponent<engine::Camera>())
    camera->fieldOfView = screen_fit::TallScreenFov(baseFov_, ScreenWidth(), ScreenHeight());
}

namespace TovrinAppTmpl {

void CameraAdjustFieldOfViewAspect::Awake() {
  if (auto* camera = GetComponent<engine::Camera>()) baseFov_ = camera->fieldOfView;
  FitNow();
}

void CameraAdjustFieldOfViewAspect::Fit() {
  if (auto* camera = GetComponent<engine::Camera>())
    camera->fieldOfView = screen_fit::AspectAdjustedFov(baseFov_, BaseAspectWidth, BaseAspectHeight, kkk,
                                                        ScreenWidth(), ScreenHeight());
}

void CameraAspectFixed::Awake() {
  FitNow();
}

void CameraAspectFixed::Fit() {
  // No base value is needed: the rectangle follows from the two aspects alone.
  if (auto* camera = GetComponent<engine::Camera>())
    camera->rect = screen_fit::CalcAspect(x_aspect, y_aspect, ScreenWidth(), ScreenHeight());
}

}  // namespace TovrinAppTmpl
