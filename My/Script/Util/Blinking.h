#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
}

// Fades the group on its object back and forth for as long as it is enabled ("tap here" hints,
// new marks). Game time: a paused game's hints stand still with it.
class Blinking : public engine::Component {
 public:
  float fromAlpha = 1.0f;
  float toAlpha = 0.0f;
  float during = 1.0f;
  engine::Ref<engine::CanvasGroup> canv;
  engine::TweenHandle animeID = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StopBlink();
};
