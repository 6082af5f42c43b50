#pragma once

#include "My/Script/Controller/ControllerBase.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class AnimatedText;
class Text;
class Transform;
}  // namespace engine
class EffectTextFixed;
class GoalUnderHoopSquare;
class LauncherForHoops;
class NumberPanel;
class ResultHoops;

// Runs a HOOP-9 game: nine still hoops, a budget of balls, rounds in which every hoop must be
// hit once. A completed round adds nine balls and raises the points per hoop; the game ends
// when the budget is spent and no shot ball is still up in the air. Every round starts with a
// checkpoint in the run state, from which the pause screen can replay it.
class GameHoopsController : public ControllerBase {
 public:
  enum class GameState { READY, PLAYING, GAMEEND, RESULT, NEXTSTAGE };

  static constexpr int BallsPerRound = 9;
  static constexpr double AddBallInterval = 0.12;

  // Set in the scene.
  engine::Ref<engine::GameObject> btnPause;
  engine::Ref<ResultHoops> scriptResult;
  engine::Ref<engine::GameObject> objGoal;  // the nine hoops' root
  engine::Ref<LauncherForHoops> scriptLauncher;
  engine::Ref<engine::AnimatedText> animTextReady, animTextStart;
  engine::Ref<engine::Text> textRound, textScore;
  engine::Ref<EffectTextFixed> textBallLeft;
  engine::Ref<NumberPanel> numberPanel;
  engine::Ref<engine::AnimatedText> animTextComplete, animTextNextRound;
  engine::Ref<engine::Text> textAddingBalls;

  GameState state = GameState::READY;
  int ballLeft = 0;
  int score = 0;
  int numShot = 0, numGoal = 0, numSwish = 0;
  int round = 1;
  bool isMovedScene = false;
  bool isRoundCompleted = false;
  engine::Ref<engine::Transform> tfGoalBase;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void EndFadeIn() override;

  // From the hoops and the launcher.
  bool IsAlreadyOn(int goalID) const;
  void AddScore(int point, int goalID);
  void CountUpSwish();
  void CountUpShot();

  // From the pause and result screens; fromResult changes nothing in this mode.
  void PushedPause();
  void PushedResume();
  void PushedExit(bool fromResult);
  void PushedRetry(bool fromResult);
  void PushedRetryThisRound();
  void PushedLB();

  // Points per hoop in `round`.
  static int BasePointOfRound(int round);
  // The base points every hoop carries now.
  int basePoint() const;

 protected:
  void AwakeController() override;

 private:
  engine::Task ReadyAndStart();
  engine::Task RoundChange();
  engine::Task ShowResultLater();
  engine::Task ResetBallTextAnimeAfter(double seconds);
  void StartPlay();
  void EndTest();
  void ShowScore();
  void ShowRound();
  void ShowBallLeft();
  void SetBasePoints(int base);
  void SetPauseButton(bool shown);
  void FadeOutGameMusic(float seconds);
  std::vector<GoalUnderHoopSquare*> Zones() const;
};
