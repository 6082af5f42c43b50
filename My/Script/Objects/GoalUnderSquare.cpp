/*
 * Turns a ball's pass below the ring into points on a course. The trigger needs the mark matching
 * the parent Goal's id, then compares the ball's serial number with iMaxBallSiri to continue or
 * break the combo. The chain, stage base, ball colour and clean flight give the points, which go
 * to the controller link before the effects play.
 */
#include "My/Script/Objects/GoalUnderSquare.h"

#include <string>

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/Goal.h"
#include "My/Script/UIParts/EffectText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleBurst.h"

void GoalUnderSquare::Start() {
  if (const DataManager* data = DataManager::Instance()) stage = data->stage;
}

int GoalUnderSquare::GoalPoints(int base, int chainBefore, bool isSwish) {
  // Truncates twice: a combo product of 115.5 becomes 115 before the swish rate is applied.
  int p = static_cast<int>((DataManager::RateCombo * static_cast<float>(chainBefore) + 1.0f) *
                           static_cast<float>(base));
  if (isSwish) p = static_cast<int>(DataManager::RateSwish * static_cast<float>(p));
  return p;
}

void GoalUnderSquare::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().layer() != engine::LayerOf("Ball") || other.isTrigger) return;
  Ball* ball = other.gameObject().GetComponent<Ball>();
  engine::GameObject* parent = gameObject().parentObject();
  const Goal* goal = parent ? parent->GetComponent<Goal>() : nullptr;
  if (!ball || !goal) return;
  if (ball->checkGoalUpper == Ball::CountedGoal || ball->checkGoalUpper != goal->goalID) return;
  ball->checkGoalUpper = Ball::CountedGoal;
  // A ball shot before the last scoring one is too late to join or break the chain.
  if (iMaxBallSiri >= ball->iSiriNo) return;

  int chain = 0;
  // Only the very next serial continues the chain. With iMaxBallSiri at 4, ball 5 joins; ball 7
  // resets the combo, and ball 6 arriving afterwards is ignored.
  if (iMaxBallSiri + 1 == ball->iSiriNo) {
    chain = gameCtrl.Combo ? gameCtrl.Combo() : 0;
  } else if (gameCtrl.ResetCombo) {
    gameCtrl.ResetCombo();
  }
  iMaxBallSiri = ball->iSiriNo;
  // Counts this goal too: a chain of 4 shows 5 and plays the first cheer.
  const int shown = chain + 1;

  SoundManager* sound = SoundManager::Instance();
  if (sound) {
    switch (shown) {
      case 5:
        sound->PlaySE(SEID::GoodNormal);
        break;
      case 10:
        sound->PlaySE(SEID::GoodUp);
        break;
      case 15:
        sound->PlaySE(SEID::ExcellentNormal);
        break;
      case 20:
        sound->PlaySE(SEID::ExcellentUp);
        break;
      default:
        break;
    }
  }

  const DataManager* data = DataManager::Instance();
  int base = 0;
  if (data && data->isTraining) {
    base = data->baseScore;
  } else if (stage >= 1 && stage <= static_cast<int>(DataManager::BaseScoreValues.size())) {
    // Stages count from 1, the table from 0; a stage outside it leaves the base at 0.
    base = DataManager::BaseScoreValues[static_cast<std::size_t>(stage - 1)];
  }
  // Doubled before the combo and swish rates, so both multiply the bonus.
  if (ball->isColorBall) base *= 2;

  const int points = GoalPoints(base, chain, ball->isNoTouch);
  if (ball->isNoTouch) {
    if (textSwish) textSwish->PlayAnime("");
    if (gameCtrl.CountUpSwish) gameCtrl.CountUpSwish();
  }
  if (gameCtrl.AddScore) gameCtrl.AddScore(points);
  if (textPoint) textPoint->PlayAnime(std::to_string(points));
  if (ps) ps->Play();
  if (shown >= 2) {
    if (textComboNumText) textComboNumText->PlayAnime(std::to_string(shown));
    if (textComboText) textComboText->PlayAnime("");
  }
}
