#pragma once

#include "My/Script/Objects/ShotLink.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleBurst;
}
class EffectText;

// The zone below a HOOP-9 ring: a ball that reaches it after this hoop's upper zone is a goal,
// worth the round's base points (three times that for a swish) on a hoop not yet hit this round.
class GoalUnderHoopSquare : public engine::Component {
 public:
  int basePoint = 100;
  engine::Ref<EffectText> textSwish;
  engine::Ref<engine::ParticleBurst> ps;
  engine::Ref<EffectText> textPoint;
  HoopsShotLink gameCtrlH;

  void OnTriggerEnter(engine::Collider& other) override;

  // Points of one goal on a fresh hoop.
  static int GoalPoints(int basePoint, bool isSwish);
};
