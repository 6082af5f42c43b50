#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AnimatedText;
}

// A pop-up over the goal ("SWISH!", the combo, the points): shown from its hidden first state
// each time it is played.
class EffectText : public engine::Component {
 public:
  engine::Ref<engine::AnimatedText> animText;

  void Awake() override;

  // An empty text replays the label the layout gave it.
  void PlayAnime(const std::string& txt);
};
