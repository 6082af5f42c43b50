#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleBurst;
}
class EffectText;
class GameHoopsController;

// The zone below a HOOP-9 ring: a ball that reaches it after this hoop's upper zone is a goal,
// worth the round's base points (three times that for a swish) on a hoop not yet hit this round.
class GoalUnderHoopSquare : public engine::Component {
 public:
  int basePoint = 100;
  engine::Ref<EffectText> textSwish;
  engine::Ref<engine::ParticleBurst> ps;
  engine::Ref<EffectText> textPoint;
  engine::Ref<GameHoopsController> gameCtrlH;

  void OnTriggerEnter(engine::Collider& other) override;

  // Points of one goal on a fresh hoop.
  static int GoalPoints(int basePoint, bool isSwish);
};
