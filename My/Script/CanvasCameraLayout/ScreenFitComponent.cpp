/*
 * Fits an element to the screen and refits it when the screen's generation counter has moved since
 * the last fit. Update stays idle until FitNow has run once, so a subclass has to make the first
 * call itself.
 */
#include "My/Script/CanvasCameraLayout/ScreenFitComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/CanvasScaler.h"

void ScreenFitComponent::Update() {
  if (fitted_ && fittedFor_ != engine::Screen::generation()) FitNow();
}

void ScreenFitComponent::FitNow() {
  fitted_ = true;
  // Stored before Fit runs, so a change that arrives during the fit still triggers another.
  fittedFor_ = engine::Screen::generation();
  Fit();
}

int ScreenFitComponent::ScreenWidth() {
  return engine::Screen::width();
}
int ScreenFitComponent::ScreenHeight() {
  return engine::Screen::height();
}

engine::ScreenRect ScreenFitComponent::SafeArea() {
  if (auto* platform = engine::PlatformServices::Current()) return platform->device.safeArea();
  return {0.0f, 0.0f, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())};
}

engine::CanvasScaler* ScreenFitComponent::FindCanvasScaler() const {
  for (engine::Transform* t = &transform(); t; t = t->parent())
    if (auto* scaler = t->gameObject().GetComponent<engine::CanvasScaler>()) return scaler;
  // Callers must cope with null, for an element under no scaler.
  return nullptr;
}
