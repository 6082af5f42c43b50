/*
 * Runs one stage of a course from the ready text to the result. Start resets the stage and
 * EndFadeIn launches the ready sequence; from then on the state field decides what Update and
 * FixedUpdate do: READY, PLAYING while the clock counts, GAMEEND while the last balls are in the
 * air, then RESULT. The stage's own counters live here and are added to the course totals in
 * DataManager once, when the last ball is down. The Pushed methods answer the panels' buttons, and
 * those that leave the scene share isMovedScene so that one of them takes effect.
 */
#include "My/Script/Controller/GameController.h"
#include "My/Script/Controller/PlayBalls.h"
#include "My/Script/Controller/PlayPause.h"
#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/TutorialController.h"

#include <cmath>
#include <string>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/ReplayRecorder.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Objects/GoalUnderSquare.h"
#include "My/Script/Objects/Launcher.h"
#include "My/Script/Objects/SignBoardMyAd.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Text.h"

namespace {
constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float MusicFadeSeconds = 0.4f;

void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}
void HideBanner() {
  if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void GameController::AwakeController() {}

// Seconds on the clock: training brings its own limit, and course stages 1, 2 and 3 give 30, 40
// and 50, as in 30 + 10 * (3 - 1) = 50. Other stages, or no DataManager, give 60. WriteStageLog
// asks again later, so the stage data must still be in place then.
int GameController::InitialPlayTime() {
  const DataManager* data = DataManager::Instance();
  if (!data) return 60;
  if (data->isTraining) return data->limitTimeSec;
  if (data->stage >= 1 && data->stage <= 3) return 30 + 10 * (data->stage - 1);
  return 60;
}

std::string GameController::CurrentStageSceneName() const {
  const DataManager* data = DataManager::Instance();
  if (data && !data->stageSceneName.empty()) return data->stageSceneName;
  return gameObject().scene().name();
}

void GameController::Start() {
  // Awake may have removed this controller, and it must then leave the shared phase and stage data
  // alone.
  if (removed()) return;
  DataManager* data = DataManager::Instance();
  AppManager::currentGamePhase = GamePhase::Game;
  if (data) data->gmstate = DataManager::GameState::PLAYING;

  if (objGoal) {
    if (GoalUnderSquare* under = objGoal->GetComponentInChildren<GoalUnderSquare>(true))
      under->gameCtrl = LinkCourseShots(*this);
  }
  // Each language has its own set of signs around the court.
  if (engine::GameObject* other =
          engine::GameObject::Find(AppManager::IsJP() ? "SignBoardGroup" : "SignBoardGroupJP"))
    other->SetActive(false);

  playTime = InitialPlayTime();
  if (textTimeLeft) {
    textTimeLeft->ChangeText(std::to_string(playTime));
    textTimeLeft->ChangeColor(White);
    textTimeLeft->SetOutline(false);
  }
  score = 0;
  ShowScore();
  if (data) data->isStageCompleted = false;

  // The stage is read before the training rule below can change it to 3, so the target belongs to
  // the stage that was chosen. Stage 3 takes the stage 2 target as well.
  const int stage = data ? data->stage : 1;
  targetScore = stage == 1 ? STAGE_1_TARGET_SCORE : STAGE_2_TARGET_SCORE;
  if (textTargetScore) textTargetScore->text = engine::FormatNumber("#,0", targetScore);
  // A single training stage counts as the last stage of its run.
  if (data && data->isTraining && data->LastSelectedTrainingTabIndex == 0) data->stage = 3;

  // Read again, because a single training stage has just become stage 3 and should be labelled as
  // the final one.
  const int shownStage = data ? data->stage : stage;
  if (textStage) {
    const bool jp = AppManager::IsJP();
    textStage->text = shownStage == 1 ? (jp ? "1面" : "1st") : shownStage == 2 ? (jp ? "2面" : "2nd") : (jp ? "最終" : "final");
  }
  // The last stage has no next stage to qualify for, so its target stays hidden; training hides
  // the label further down.
  const bool targetShown = shownStage == 1 || shownStage == 2;
  SetActive(objTargetLabel, targetShown);
  if (textTargetScore) textTargetScore->gameObject().SetActive(targetShown);
  SetActive(objTargetComp, false);

  stageType = data ? data->stageType : 0;
  SetUpGoalMotion();

  if (data && data->isTraining) {
    SetActive(objTargetLabel, false);
    SetActive(objTargetComp, false);
  }
  combo = 0;
  state = GameState::READY;
  // The launcher stays off until StartPlay, so no ball can be thrown during the ready and start
  // texts.
  if (scriptLauncher) scriptLauncher->SetEnabled(false);
  GoalMoveAngle1Sec = MOVE_GOAL_ANGLE_1SEC;
  SetPauseButton(false);
  if (tutorialCtrl && scriptLauncher) tutorialCtrl->SetLauncherAndGameController(*scriptLauncher, *this);

  // Course log: a new run starts with its first stage (a training stage is played as stage 3).
  if (data && data->numOfRetry == 0 &&
      ((!data->isTraining && data->stage == 1) || (data->isTraining && data->stage == 3)))
    if (data->LogMng) data->LogMng->InsertOrUpdateCourseRecord(data->currentCourse, false, 0);

  if (AppManager* app = AppManager::Instance()) app->LoadWebConfig();
  HideBanner();
}

// The stage waits in READY until this call; Start alone does not set the clock going.
void GameController::EndFadeIn() {
  StartCoroutine(ReadyAndStart());
  HideBanner();
  if (AdsManager* ads = AdsManager::Instance()) ads->LoadRect();
}

// Play begins 0.2 + 0.9 + 0.1 = 1.2 s after this starts, whether or not the text animations have
// ended. The clock is separate: it starts when the start text finishes, or at once if the scene
// has no such text.
engine::Task GameController::ReadyAndStart() {
  if (animTextReady) animTextReady->gameObject().SetActive(false);
  if (animTextStart) animTextStart->gameObject().SetActive(false);
  co_await engine::WaitForSeconds(0.2);

  if (engine::AnimatedText* ready = animTextReady.Get()) {
    ready->gameObject().SetActive(true);
    engine::Ref<engine::AnimatedText> self(ready);
    ready->onFinished = [self] {
      if (self) self->gameObject().SetActive(false);
    };
    ready->Play();
  }
  co_await engine::WaitForSeconds(0.9);

  if (engine::AnimatedText* start = animTextStart.Get()) {
    start->gameObject().SetActive(true);
    engine::Ref<engine::AnimatedText> self(start);
    // This callback writes to the controller as well as the text, so it is bound to the
    // controller's life; the ready text's callback touches just the text and needs only its own
    // reference.
    start->onFinished = engine::BindToLife<>(*this, [this, self] {
      if (self) self->gameObject().SetActive(false);
      startTime = static_cast<float>(engine::Time::time());
      HideBanner();
    });
    start->Play();
  } else {
    startTime = static_cast<float>(engine::Time::time());
  }
  co_await engine::WaitForSeconds(0.1);
  StartPlay();
}

// Entering PLAYING lets CountDown and MoveGoal run, and the goal's motion is anchored here so that
// its path begins with play and not with the loading of the scene.
void GameController::StartPlay() {
  if (objGoal) tfGoalBase = objGoal->transform().Find("GoalBase");
  state = GameState::PLAYING;
  if (scriptLauncher) scriptLauncher->SetEnabled(true);
  PlaySE(SEID::TimeCount);
  AnchorGoalMotion();
  SetPauseButton(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGMGame();
  StartTutorialIfDue();
  // Local wall-clock time for the stage log; the countdown uses startTime instead.
  dtStartGame = engine::Engine::Current().clock().LocalNow();
}

void GameController::Update() {
  if (removed()) return;
  switch (state) {
    case GameState::READY:
      SignTapTest();
      break;
    case GameState::PLAYING:
      CountDown();
      SignTapTest();
      break;
    case GameState::GAMEEND:
      BallOutTest();
      break;
    case GameState::RESULT:
    case GameState::NEXTSTAGE:
      break;
  }
}

// The hoop's path and the floor sweep move in the physics step, alike at every frame rate.
void GameController::FixedUpdate() {
  if (state == GameState::PLAYING) MoveGoal(static_cast<float>(engine::Time::fixedDeltaTime()));
  // The sweep goes on after time is up and during the result, when balls may still be coming to
  // rest, while the hoop stops with play.
  if (state == GameState::PLAYING || state == GameState::GAMEEND || state == GameState::RESULT) SweepFloor();
}

// Rounds the elapsed time down, so the full number stays up for the first second: with playTime 30
// and startTime 100, a now of 100.9 gives 30, 127.0 gives 3 and 130.0 gives 0. Later times give
// negative values, which CountDown shows as 0.
int GameController::TimeLeftAt(double now) const {
  return playTime - static_cast<int>(std::floor(now - static_cast<double>(startTime)));
}

// The lesson belongs to stage 1 of course 1 outside training, and the player's tutorial switch can
// still turn it off.
void GameController::StartTutorialIfDue() {
  DataManager* data = DataManager::Instance();
  if (!data || !tutorialCtrl || data->isTraining || data->currentCourse != 1 || data->stage != 1) return;
  // A player whose courses already add up to 5000 knows how to throw: no first lesson.
  if (data->IsFirstTuto && data->GetTotalCourseBestScore() > 4999) {
    data->SetAndSaveIsFirstTutoOff();
    data->SetAndSaveTutoSwitchOnOff(false);
  }
  if (!data->TutoSwitchOnOff) return;
  tutorialCtrl->gameObject().SetActive(true);
  tutorialCtrl->StartTutorial();
}

void GameController::CountDown() {
  // PLAYING can begin before the start text has finished and set startTime; until then there is no
  // time to count from.
  if (!(startTime > 0.0f)) return;
  const int t = TimeLeftAt(engine::Time::time());
  // The last seconds pop one per frame, so a long frame still gives every warning in order.
  auto pop = [this](int left, SEID sound) {
    if (textTimeLeft) textTimeLeft->PlayAnimeNoReset(std::to_string(left < 0 ? 0 : left));
    PlaySE(sound);
  };
  // Each pass takes one branch. If the time left drops from 4 to 1 in one long frame, the next
  // three frames take the 3, 2 and 1 branches in turn, each showing 1 with its sound.
  bool popped = true;
  if (!popedTime3 && t <= 3) {
    popedTime3 = true;
    if (textTimeLeft) {
      textTimeLeft->ChangeColor(Red);
      textTimeLeft->SetOutline(true);
    }
    pop(t, SEID::TimeCount);
  } else if (t <= 2 && !popedTime2) {
    popedTime2 = true;
    pop(t, SEID::TimeCount);
  } else if (t <= 1 && !popedTime1) {
    popedTime1 = true;
    pop(t, SEID::TimeCount);
  } else if (t <= 0) {
    pop(t, SEID::TimeUp);
  } else {
    popped = false;
    // Once the warnings have begun, the number changes only through pop, so its animation is not
    // overwritten by plain text.
    if (!popedTime3 && !popedTime2 && !popedTime1 && textTimeLeft)
      textTimeLeft->ChangeText(std::to_string(t));
  }
  // StageEnd leaves PLAYING, so the countdown does not run again and the stage ends once.
  if (popped && t <= 0) StageEnd();
}

void GameController::SweepFloor() {
  play_balls::SweepFloor();
}

// Stops throwing but does not settle the score. Balls already in flight can still score, because
// AddScore does not look at the state and the score is not recorded until BallOutTest finds no
// ball up high.
void GameController::StageEnd() {
  if (Launcher* launcher = scriptLauncher.Get()) {
    launcher->DropBall();
    launcher->SetEnabled(false);
  }
  state = GameState::GAMEEND;
  SetPauseButton(false);
  if (tutorialCtrl && tutorialCtrl->IsTutorialOn) tutorialCtrl->StopTutorial(true);
  if (DataManager* data = DataManager::Instance()) data->gmstate = DataManager::GameState::GAMEEND;
  FadeOutGameMusic();
}

// Called every frame in GAMEEND and returns early while a ball is still up high. The pass that
// gets through moves the state to RESULT, so the totals below are added once per stage.
void GameController::BallOutTest() {
  if (play_balls::AnyBallUpHigh(scriptLauncher.Get())) return;
  AppManager::currentGamePhase = GamePhase::GameResult;
  DataManager* data = DataManager::Instance();
  if (data) {
    switch (data->stage) {
      case 1:
        data->score1 = score;
        break;
      case 2:
        data->score2 = score;
        break;
      case 3:
        data->score3 = score;
        break;
      default:
        break;
    }
    data->numOfShot += numShot;
    data->numOfGoal += numGoal;
    data->numOfSwish += numSwish;
    // A maximum cannot be subtracted again like the sums, so the old one is kept for
    // PushedRetryThisStage. With a run best of 5 and 8 in this stage the total becomes 8, and a
    // retry puts back 5.
    prevMaxCombo = data->numOfMaxCombo;
    if (numMaxCombo > data->numOfMaxCombo) data->numOfMaxCombo = numMaxCombo;
    if (score >= targetScore) data->isStageCompleted = true;
  }
  state = GameState::RESULT;
  if (ReplayRecorder* recorder = ReplayRecorder::Current())
    recorder->CourseStageOver(score, numShot, numGoal, numSwish, numMaxCombo);
  if (scriptResult) {
    scriptResult->ShowResult();
  } else {
    engine::Log::Info("stage over with " + std::to_string(score) + " points; no result screen in this scene");
  }
  // After the result has kept its records: the row never reaches the log before the bests it shows.
  WriteStageLog(false, false);
  if (data && data->isEndCourse && data->LogMng)
    data->LogMng->InsertOrUpdateCourseRecord(data->currentCourse, true, data->numOfRetry);
  StartCoroutine(AfterResultShown());
}

engine::Task GameController::AfterResultShown() {
  co_await engine::WaitForSeconds(0.5);
  if (textTimeLeft) textTimeLeft->RestAnime();
  SetPauseButton(false);
}

// Each goal lengthens the combo by one whatever its points; max1ShotPoint keeps the best single
// shot for the stage log.
void GameController::AddScore(int point) {
  score += point;
  ShowScore();
  ++combo;
  if (combo > numMaxCombo) numMaxCombo = combo;
  ++numGoal;
  if (point > max1ShotPoint) max1ShotPoint = point;
  const DataManager* data = DataManager::Instance();
  const bool training = data && data->isTraining;
  const int stage = data ? data->stage : 1;
  // The sign for a reached target is switched on by the first goal that gets there; stage 3 and
  // training do without it.
  if (objTargetComp && !objTargetComp->activeSelf() && score >= targetScore && stage != 3 && !training)
    objTargetComp->SetActive(true);
  PlaySE(SEID::GoalIn);
}

void GameController::CountUpSwish() {
  ++numSwish;
  PlaySE(SEID::Swish);
}

void GameController::ShowScore() {
  if (textScore) textScore->text = engine::FormatNumber("#,0", score);
}

void GameController::SetPauseButton(bool shown) {
  SetActive(btnPause, shown);
}

void GameController::FadeOutGameMusic() {
  if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBGMGame(MusicFadeSeconds);
}

// One sign tap is answered per stage: the flag is set on a hit and stays set, so later taps return
// at once. A tap that hits something else leaves it clear.
void GameController::SignTapTest() {
  if (isTappedSignBoard) return;
  engine::Input& input = engine::Engine::Current().input();
  if (!input.GetMouseButtonDown()) return;
  // A tap on the pause button, a panel or a dialog is meant for them, not for the sign behind;
  // and while paused or on the result nothing in the court answers a tap.
  if (AppManager::currentGamePhase != GamePhase::Game || Launcher::IsPointerOverUI()) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(glm::vec3(input.mousePosition(), 0.0f));
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, hit) || !hit.gameObject) return;
  // The advertising board is recognised by its tag, the other sign by its object name, so renaming
  // either in the scene breaks its tap.
  if (hit.gameObject->CompareTag("SignBoardMyAd")) {
    isTappedSignBoard = true;
    if (SignBoardMyAd* board = hit.gameObject->GetComponentInChildren<SignBoardMyAd>()) board->OnClick();
  } else if (hit.gameObject->name() == "Tovrin") {
    isTappedSignBoard = true;
    if (AppManager* app = AppManager::Instance()) app->OpenURLTovrinHPWork();
  }
}

// Logs this stage's own counters, not the course totals. Call it before DataManager is reset,
// because the time limit in the row is worked out from the stage data.
void GameController::WriteStageLog(bool isRetry, bool isRetire) {
  const DataManager* data = DataManager::Instance();
  if (!data || !data->LogMng) return;
  data->LogMng->InsertStageRecord(InitialPlayTime(), score, numShot, numGoal, numSwish, numMaxCombo,
                                  max1ShotPoint, dtStartGame, isRetry, isRetire);
}

void GameController::PushedPause() {
  play_pause::Pause(scriptLauncher.Get(), btnPause.Get());
  if (tutorialCtrl && tutorialCtrl->IsTutorialOn) tutorialCtrl->ChangePausePartsForTuto();
}

void GameController::PushedResume() {
  play_pause::Resume(scriptLauncher.Get(), btnPause.Get());
}

// Leaving from the pause panel logs the stage as retired; from the result, BallOutTest has already
// written the row and a second one would count the stage twice.
void GameController::PushedExit(bool fromResult) {
  if (isMovedScene) return;
  isMovedScene = true;
  if (!fromResult) WriteStageLog(false, true);
  play_pause::ReleaseClock(scriptLauncher.Get());
  // Taken before ResetData, because the name comes from DataManager and MoveScene needs the scene
  // being left.
  const std::string current = CurrentStageSceneName();
  if (DataManager* data = DataManager::Instance()) data->ResetData();
  PlaySE(SEID::ButtonBack);
  if (AppManager* app = AppManager::Instance()) app->MoveScene("Title", current, true, nullptr, 0.0f);
  FadeOutGameMusic();
}

// Starts the whole run over: a course goes back to stage 1, a training stage is set up again with
// the same settings.
void GameController::PushedRetry(bool fromResult) {
  if (isMovedScene) return;
  isMovedScene = true;
  if (!fromResult) WriteStageLog(false, true);
  play_pause::ReleaseClock(scriptLauncher.Get());
  PlaySE(SEID::ButtonOn);
  if (DataManager* data = DataManager::Instance()) {
    // These values are copied out before ResetData, and the custom course mark is put back before
    // the scene is chosen.
    const bool training = data->isTraining;
    const int type = data->stageType, limit = data->limitTimeSec, base = data->baseScore;
    const bool custom = data->isCustomCourse;
    data->ResetData();
    data->isCustomCourse = custom;
    if (training) {
      data->SetStageInfoAndMoveScene(true, limit, base, type);
    } else {
      data->SetStageAndMoveScene(1);
    }
  }
  FadeOutGameMusic();
}

// Replays the current stage and keeps the earlier ones.
void GameController::PushedRetryThisStage(bool fromResult) {
  if (isMovedScene) return;
  isMovedScene = true;
  play_pause::ReleaseClock(scriptLauncher.Get());
  if (DataManager* data = DataManager::Instance()) {
    if (data->stage == 2) data->score2 = 0;
    if (data->stage == 3) data->score3 = 0;
    // From the result the stage is already in the totals and has to come out: 25 shots with 10
    // from this stage go back to 15. From the pause panel nothing has been added yet, so there is
    // only the unfinished try to log.
    if (fromResult) {
      data->isEndCourse = false;
      data->numOfShot -= numShot;
      data->numOfGoal -= numGoal;
      data->numOfSwish -= numSwish;
      data->numOfMaxCombo = prevMaxCombo;
    } else {
      WriteStageLog(true, false);
    }
    // Besides being counted, a retry above 0 keeps Start from logging a new run when stage 1 is
    // replayed.
    ++data->numOfRetry;
    data->SetStageAndMoveScene(data->stage);
  }
  FadeOutGameMusic();
}

// Needs no log row or music fade of its own: the row was written when the result came up, and
// StageEnd has faded the music.
void GameController::PushedNext() {
  if (isMovedScene) return;
  isMovedScene = true;
  PlaySE(SEID::ButtonBack);
  if (DataManager* data = DataManager::Instance()) {
    ++data->stage;
    data->SetStageAndMoveScene(data->stage);
  }
}

// The phase is Ranking while the dialog is open and returns to GameResult as soon as it starts to
// hide. The banner is hidden again once the dialog has shown.
void GameController::PushedLB() {
  PlaySE(SEID::ButtonOn);
  HideBanner();
  AppManager::currentGamePhase = GamePhase::Ranking;
  LoadDialogScene(
      "DialogRanking", [] { HideBanner(); }, [] { AppManager::currentGamePhase = GamePhase::GameResult; },
      nullptr);
}
