/*
 * Scores a ball that drops through a HOOP-9 ring. The trigger accepts a ball only when its
 * checkGoalUpper holds this hoop's goalID, spends that mark, then asks the controller link whether
 * the hoop is still open. Only then do the swish count, score and effects follow, and the hoop
 * goes dark.
 */
#include "My/Script/Objects/GoalUnderHoopSquare.h"

#include <string>

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/GoalHoops.h"
#include "My/Script/UIParts/EffectText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleBurst.h"

int GoalUnderHoopSquare::GoalPoints(int base, bool isSwish) {
  return isSwish ? static_cast<int>(DataManager::RateSwish * static_cast<float>(base)) : base;
}

void GoalUnderHoopSquare::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().layer() != engine::LayerOf("Ball") || other.isTrigger) return;
  Ball* ball = other.gameObject().GetComponent<Ball>();
  GoalHoops* hoop = gameObject().GetComponentInParent<GoalHoops>();
  if (!ball || !hoop) return;
  if (ball->checkGoalUpper == Ball::CountedGoal || ball->checkGoalUpper != hoop->goalID) return;
  // Spent before the hoop is checked, so a ball swallowed by an already hit hoop is used up too.
  ball->checkGoalUpper = Ball::CountedGoal;
  // A hoop scores once a round; later balls through it are swallowed without a sound.
  if (!gameCtrlH.IsAlreadyOn || gameCtrlH.IsAlreadyOn(hoop->goalID)) return;

  const int points = GoalPoints(basePoint, ball->isNoTouch);
  if (ball->isNoTouch) {
    if (textSwish) textSwish->PlayAnime("");
    if (gameCtrlH.CountUpSwish) gameCtrlH.CountUpSwish();
  }
  if (gameCtrlH.AddScore) gameCtrlH.AddScore(points, hoop->goalID);
  if (textPoint) textPoint->PlayAnime(std::to_string(points));
  if (ps) ps->Play();
  hoop->SetColorOff();
}
