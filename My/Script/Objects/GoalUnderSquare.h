#pragma once

#include "My/Script/Objects/ShotLink.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleBurst;
}
class EffectText;

// The zone just below the ring: a ball that reaches it after the upper zone is a goal. Works out
// the goal's points (stage base, colour ball, combo chain, swish) and plays the goal effects.
class GoalUnderSquare : public engine::Component {
 public:
  int stage = 1;
  engine::Ref<EffectText> textSwish, textComboNumText, textComboText, textPoint;
  engine::Ref<engine::ParticleBurst> ps;
  CourseShotLink gameCtrl;
  int iMaxBallSiri = 0;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // Points of one goal: (RateCombo × chain + 1) × base, tripled for a swish, truncated like the
  // score the player is shown.
  static int GoalPoints(int base, int chainBefore, bool isSwish);
};
