/*
 * Fits the interface to the screen: one component sets the canvas scaler's match value, the other
 * ties a panel's anchors to the safe area.
 */
#include "My/Script/CanvasCameraLayout/CanvasFit.h"

#include "My/Script/CanvasCameraLayout/ScreenFit.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace TovrinAppTmpl {
void CanvasScreenAutoFix::Awake() {
  FitNow();
}

void CanvasScreenAutoFix::Fit() {
  if (auto* scaler = GetComponent<engine::CanvasScaler>())
    scaler->matchWidthOrHeight = screen_fit::CanvasMatch(ScreenWidth(), ScreenHeight());
}

void SetCanvasBounds::Start() {
  // The safe area is read a frame late, once the platform has settled the screen.
  StartCoroutine(FitAfterAFrame());
}

engine::Task SetCanvasBounds::FitAfterAFrame() {
  co_await engine::NextFrame();
  FitNow();
}

void SetCanvasBounds::ApplySafeArea() {
  engine::RectTransform* rect = panel.Get();
  // An unset or lost panel leaves the layout as it was.
  if (!rect) return;
  const screen_fit::Anchors a = screen_fit::SafeAreaAnchors(SafeArea(), ScreenWidth(), ScreenHeight());
  // Only the anchors are written; the panel's own offsets stay as they were set.
  rect->anchorMin = a.min;
  rect->anchorMax = a.max;
}

}  // namespace TovrinAppTmpl
