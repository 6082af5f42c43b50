#pragma once

#include "engine/core/Component.h"
#include "engine/platform/Device.h"

namespace engine {
class CanvasScaler;
}

// What the screen-fitting components share: they fit the screen they meet, and fit again when it
// changes size (a desktop window resized or made fullscreen), from the values the scene gave them.
class ScreenFitComponent : public engine::Component {
 public:
  void Update() override;

 protected:
  // Applies the fit for the current screen; the base values are those the scene set.
  virtual void Fit() = 0;
  // Fits now and remembers the screen it fitted, so Update fits again only after a change.
  void FitNow();

  static int ScreenWidth();
  static int ScreenHeight();
  // The platform's safe area, or the whole screen when no platform is up.
  static engine::ScreenRect SafeArea();
  // The canvas scaler on this element or, failing that, on its nearest ancestor.
  engine::CanvasScaler* FindCanvasScaler() const;

 private:
  unsigned fittedFor_ = 0;
  bool fitted_ = false;
};
