#pragma once

#include "engine/core/Component.h"

// What the app manager asks of the controller of a content scene it has faded to: how long to
// hold the black before the fade-in, and the word that the fade-in has ended. Every screen's
// controller is one (through ControllerBase), so scene changes need no header of the controllers.
class ScreenController : public engine::Component {
 public:
  float delayFadeInTime = 0.0f;
  // The scene's fade-in has ended.
  virtual void EndFadeIn() {}
};
