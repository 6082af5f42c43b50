#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AnimatedText;
}

// A text that stays on screen and pops when it changes: the timer and the counters of the game
// screens.
class EffectTextFixed : public engine::Component {
 public:
  engine::Ref<engine::AnimatedText> animText;

  void Awake() override;

  void ChangeText(const std::string& txt);
  void ChangeColor(const glm::vec4& color);
  void SetOutline(bool isOn);
  // Pops from how the text looks now, at once: a timer that ticks never blinks out first.
  void PlayAnimeNoReset(const std::string& txt);
  void RestAnime();
};
