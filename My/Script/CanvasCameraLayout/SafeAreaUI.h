#pragma once

#include "My/Script/CanvasCameraLayout/ScreenFitComponent.h"

namespace engine {
class Task;
}

// Moves a top strip (the HUD header) down below a notch by the safe area's top inset, then
// removes itself. Without a canvas scaler above it, it does nothing and stays.
class SafeAreaUIHeader final : public ScreenFitComponent {
 public:
  void Start() override;

 protected:
  void Fit() override;
};

// Lifts a bottom element above the home bar by the safe area's bottom inset, then removes itself.
class SafeAreaUIFooterPos final : public ScreenFitComponent {
 public:
  void Start() override;

 protected:
  void Fit() override;
};

// On screens taller than 9:16, a footer grows by 55 % of the extra height.
class SafeAreaUIFooter final : public ScreenFitComponent {
 public:
  void Start() override;

 protected:
  void Fit() override;

 private:
  float baseHeight_ = 0.0f;
};

// On screens taller than 9:16, an element takes all the extra height.
class SafeAreaUIHeightFill final : public ScreenFitComponent {
 public:
  void Start() override;

 protected:
  void Fit() override;

 private:
  float baseHeight_ = 0.0f;
};

// The header and footer-position fits remove themselves once done, as on a phone, whose screen
// never changes. A desktop window does change: this record, left on the element, puts the
// scene's position back and attaches the fit again whenever the screen changes size.
class SafeAreaRefit final : public engine::Component {
 public:
  float baseY = 0.0f;
  bool header = false;
  bool footerPos = false;

  // The element's record, made with its current position the first time.
  static SafeAreaRefit& On(engine::GameObject& element);
  void Update() override;

 private:
  unsigned seen_ = 0;
};
