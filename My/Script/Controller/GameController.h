#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "My/Script/Controller/ControllerBase.h"
#include "engine/core/Coroutine.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class AnimatedText;
class Button;
class Text;
}  // namespace engine
class EffectTextFixed;
class Launcher;
class Result;
class TutorialController;

// Runs one timed stage of a course or of training: the ready and start sequence, the countdown,
// the score and counters, the hoop's motion, the sweep of balls off the floor, the wait for the
// last ball, the stage's entries in the run state and the play log, and the buttons of the pause
// and result screens.
class GameController : public ControllerBase {
 public:
  enum class GameState { READY, PLAYING, GAMEEND, RESULT, NEXTSTAGE };

  static constexpr int PLAY_TIME_STAGE_1 = 30;
  static constexpr int PLAY_TIME_STAGE_2 = 40;
  static constexpr int PLAY_TIME_STAGE_3 = 50;
  static constexpr int STAGE_1_TARGET_SCORE = 1000;
  static constexpr int STAGE_2_TARGET_SCORE = 2000;
  static constexpr float MOVE_GOAL_ANGLE_1SEC = 3.5f;
  static constexpr float MOVE_Z_1SEC = 1.2f;
  static constexpr float MOVE_X_1SEC = 0.5f;

  // Set in the scene.
  engine::Ref<engine::GameObject> btnPause;
  engine::Ref<engine::GameObject> objGoal;
  engine::Ref<Launcher> scriptLauncher;
  engine::Ref<engine::AnimatedText> animTextReady, animTextStart;
  engine::Ref<engine::Text> textStage, textScore;
  engine::Ref<EffectTextFixed> textTimeLeft;
  engine::Ref<engine::GameObject> objTargetLabel;
  engine::Ref<engine::Text> textTargetScore;
  engine::Ref<engine::GameObject> objTargetComp;
  // The pause screen, the result screen and the tutorial overlay join the stage later; until
  // then these stay empty and the stage rests in RESULT after its last ball.
  engine::Ref<Result> scriptResult;
  engine::Ref<TutorialController> tutorialCtrl;

  GameState state = GameState::READY;
  float startTime = 0.0f;
  int playTime = 0;
  int score = 0;
  int combo = 0;
  int numShot = 0, numGoal = 0, numSwish = 0;
  int numMaxCombo = 0;
  int targetScore = 0;
  int prevMaxCombo = 0;
  int max1ShotPoint = 0;
  engine::DateTime dtStartGame;
  bool popedTime3 = false, popedTime2 = false, popedTime1 = false;
  bool isMovedScene = false;
  bool isTappedSignBoard = false;

  // Hoop motion.
  engine::Ref<engine::Transform> tfGoalBase;
  glm::vec3 v3CenterRotate{0.0f};
  float GoalMoveAngle1Sec = MOVE_GOAL_ANGLE_1SEC;
  glm::vec3 v3OrginalGoalBasePos{0.0f};
  glm::quat qOrginalGoalBaseRote{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 v3InitialGoalPosition{0.0f};
  bool isMoveGoalZPlus = true;
  float fMoveCircleTheta = 0.0f;
  int stageType = 0;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void EndFadeIn() override;

  // From the goal and the launcher.
  void AddScore(int point);
  void CountUpSwish();
  void CountUpShot() { ++numShot; }
  void ResetCombo() { combo = 0; }

  // From the pause and result screens.
  void PushedPause();
  void PushedResume();
  void PushedExit(bool fromResult);
  void PushedRetry(bool fromResult);
  void PushedRetryThisStage(bool fromResult);
  void PushedNext();
  void PushedLB();

  // Seconds of this stage as the run state gives them.
  static int InitialPlayTime();
  // Time left for the countdown at game time `now`.
  int TimeLeftAt(double now) const;
  // One physics step of the hoop's path for this stage type.
  void MoveGoal(float dt);

 protected:
  void AwakeController() override;

 private:
  engine::Task ReadyAndStart();
  engine::Task AfterResultShown();
  void StartPlay();
  void SetUpGoalMotion();
  void AnchorGoalMotion();
  void StartTutorialIfDue();
  void CountDown();
  void SweepFloor();
  void BallOutTest();
  void StageEnd();
  void SignTapTest();
  void WriteStageLog(bool isRetry, bool isRetire);
  void ShowScore();
  void SetPauseButton(bool shown);
  void FadeOutGameMusic();
  std::string CurrentStageSceneName() const;
};
