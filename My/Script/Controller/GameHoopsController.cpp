/*
 * Carries one game from its opening texts to the result screen. AwakeController and Start load a
 * fresh game or the saved checkpoint, and the end of the fade-in runs ReadyAndStart, which hands
 * over to StartPlay. During PLAYING, shots and goals arrive through CountUpShot and AddScore while
 * Update polls EndTest. Filling the number panel starts RoundChange, which saves the next
 * checkpoint and pays in new balls over several frames. The game cannot end while isRoundCompleted
 * is up, even with ballLeft at zero.
 */
#include "My/Script/Controller/GameHoopsController.h"

#include <string>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/PlayBalls.h"
#include "My/Script/Controller/PlayPause.h"
#include "My/Script/Controller/ResultHoops.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/ReplayRecorder.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Objects/GoalHoops.h"
#include "My/Script/Objects/GoalUnderHoopSquare.h"
#include "My/Script/Objects/LauncherForHoops.h"
#include "My/Script/Objects/NumberPanel.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Text.h"

namespace {
constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float MusicFadeSeconds = 0.4f;
constexpr float ResultMusicFadeSeconds = 1.5f;
constexpr double ResultDelay = 1.8;
constexpr double BallTextResetDelay = 0.01;

void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}
void HideBanner() {
  if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}
// Shows an announcement from its start; it hides itself when it has played.
void Announce(engine::AnimatedText* text) {
  if (!text) return;
  text->gameObject().SetActive(true);
  // The callback runs later, so it keeps a Ref and tests it before use. It is set before Play so
  // that even a very short text gets hidden.
  engine::Ref<engine::AnimatedText> self(text);
  text->onFinished = [self] {
    if (self) self->gameObject().SetActive(false);
  };
  text->Play();
}
}  // namespace

void GameHoopsController::AwakeController() {
  delayFadeInTime = 0.25f;
  const DataManager* data = DataManager::Instance();
  // A saved round below 2 means there is no checkpoint to resume, so the full budget is used.
  // Start splits on the same limit when it restores score and counts; the two tests must stay in
  // step.
  if (data) ballLeft = data->hoopsTmpRound < 2 ? data->hoopsStartBalls : data->hoopsTmpBallLeft;
}

// Points grow in step with the round: with a base of 100, round 1 gives 100 and round 3 gives 300.
// A configured base of zero or less falls back to the built-in constant.
int GameHoopsController::BasePointOfRound(int r) {
  const DataManager* data = DataManager::Instance();
  const int base = data && data->hoopsBaseScore > 0 ? data->hoopsBaseScore : DataManager::HoopsBaseScore;
  return r * base;
}

int GameHoopsController::basePoint() const {
  for (GoalUnderHoopSquare* zone : Zones()) return zone->basePoint;
  return 0;
}

std::vector<GoalUnderHoopSquare*> GameHoopsController::Zones() const {
  if (!objGoal) return {};
  return objGoal->GetComponentsInChildren<GoalUnderHoopSquare>(true);
}

void GameHoopsController::SetBasePoints(int base) {
  for (GoalUnderHoopSquare* zone : Zones()) zone->basePoint = base;
}

void GameHoopsController::Start() {
  if (removed()) return;
  DataManager* data = DataManager::Instance();
  AppManager::currentGamePhase = GamePhase::Game;
  if (data) data->gmstate = DataManager::GameState::PLAYING;

  const int tmpRound = data ? data->hoopsTmpRound : 0;
  for (GoalUnderHoopSquare* zone : Zones()) zone->gameCtrlH = LinkHoopsShots(*this);
  // A saved round of 0 would price the hoops at 0 points, so anything below 2 counts as round 1.
  SetBasePoints(tmpRound < 2 ? BasePointOfRound(1) : BasePointOfRound(tmpRound));
  // The court's signs come in both languages; only the player's stays up.
  if (engine::GameObject* other =
          engine::GameObject::Find(AppManager::IsJP() ? "SignBoardGroup" : "SignBoardGroupJP"))
    other->SetActive(false);

  if (textBallLeft) {
    textBallLeft->ChangeText(std::to_string(ballLeft));
    textBallLeft->ChangeColor(White);
    textBallLeft->SetOutline(false);
  }
  if (animTextComplete) animTextComplete->gameObject().SetActive(false);
  if (animTextNextRound) animTextNextRound->gameObject().SetActive(false);
  if (textAddingBalls) textAddingBalls->text = "";

  if (data && tmpRound > 1) {
    score = data->hoopsTmpScore;
    round = data->hoopsTmpRound;
    numShot = data->hoopsTmpShots;
    numGoal = data->hoopsTmpGoals;
    numSwish = data->hoopsTmpSwishes;
  } else {
    score = 0;
    round = 1;
    numShot = numGoal = numSwish = 0;
  }
  ShowScore();
  ShowRound();

  state = GameState::READY;
  if (scriptLauncher) scriptLauncher->SetEnabled(false);
  SetPauseButton(false);
  if (AppManager* app = AppManager::Instance()) app->LoadWebConfig();
  HideBanner();
  if (AdsManager* ads = AdsManager::Instance()) ads->LoadReward();
}

void GameHoopsController::EndFadeIn() {
  StartCoroutine(ReadyAndStart());
  HideBanner();
  if (AdsManager* ads = AdsManager::Instance()) ads->LoadRect();
}

// The waits add up to 1.2 seconds. Play opens 0.1 seconds after the start text begins, not when it
// ends, so the text may still be showing.
engine::Task GameHoopsController::ReadyAndStart() {
  if (animTextReady) animTextReady->gameObject().SetActive(false);
  if (animTextStart) animTextStart->gameObject().SetActive(false);
  co_await engine::WaitForSeconds(0.2);
  Announce(animTextReady.Get());
  co_await engine::WaitForSeconds(0.9);
  if (engine::AnimatedText* start = animTextStart.Get()) {
    start->gameObject().SetActive(true);
    engine::Ref<engine::AnimatedText> self(start);
    // No countdown in this mode: the end of the start text only hides the banner.
    start->onFinished = [self] {
      if (self) self->gameObject().SetActive(false);
      HideBanner();
    };
    start->Play();
  }
  co_await engine::WaitForSeconds(0.1);
  StartPlay();
}

void GameHoopsController::StartPlay() {
  if (objGoal) tfGoalBase = objGoal->transform().Find("GoalBase");
  state = GameState::PLAYING;
  if (scriptLauncher) scriptLauncher->SetEnabled(true);
  PlaySE(SEID::TimeCount);
  SetPauseButton(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGMGame();
}

void GameHoopsController::Update() {
  if (removed()) return;
  if (state == GameState::PLAYING) EndTest();
}

// The floor sweep pushes in the physics step: a push once a frame swept faster at higher rates.
void GameHoopsController::FixedUpdate() {
  if (state == GameState::PLAYING || state == GameState::RESULT) play_balls::SweepFloor();
}

void GameHoopsController::CountUpShot() {
  // A shot reported with an empty budget changes nothing, so this method cannot take ballLeft
  // below zero, and numShot leaves that shot out.
  if (ballLeft <= 0) return;
  const int before = ballLeft;
  --ballLeft;
  ++numShot;
  if (!textBallLeft) return;
  // The tests use the count before the shot: 2 to 1 marks the last ball, 1 to 0 pops the zero.
  // That second pop gets no reset here; EndTest or RoundChange settles it later.
  if (before == 2) {
    // The last ball: red, and a pop that settles at once.
    textBallLeft->ChangeColor(Red);
    textBallLeft->SetOutline(true);
    textBallLeft->PlayAnimeNoReset(std::to_string(ballLeft));
    StartCoroutine(ResetBallTextAnimeAfter(BallTextResetDelay));
  } else if (before == 1) {
    textBallLeft->PlayAnimeNoReset(std::to_string(ballLeft));
  } else {
    textBallLeft->ChangeText(std::to_string(ballLeft));
  }
}

engine::Task GameHoopsController::ResetBallTextAnimeAfter(double seconds) {
  co_await engine::WaitForSeconds(seconds);
  if (textBallLeft) textBallLeft->RestAnime();
}

bool GameHoopsController::IsAlreadyOn(int goalID) const {
  return numberPanel && numberPanel->IsOn(goalID);
}

// Points and numGoal rise even when goalID is already lit. The panel is marked before the IsAllOn
// test, so the goal that fills it also starts the round change.
void GameHoopsController::AddScore(int point, int goalID) {
  score += point;
  ShowScore();
  if (numberPanel) numberPanel->SetOn(goalID);
  ++numGoal;
  PlaySE(SEID::GoalIn);
  // The flag goes up before the coroutine's first wait. It stops later goals from starting a
  // second change and keeps EndTest from ending a game whose last ball completed the round.
  if (numberPanel && numberPanel->IsAllOn() && !isRoundCompleted) {
    isRoundCompleted = true;
    StartCoroutine(RoundChange());
  }
}

void GameHoopsController::CountUpSwish() {
  ++numSwish;
  PlaySE(SEID::Swish);
}

// The announcements take 3.5 seconds of waits before round, base points and panel change. Play
// goes on meanwhile, so the checkpoint is taken after those waits, with the score and ballLeft of
// that moment.
engine::Task GameHoopsController::RoundChange() {
  co_await engine::WaitForSeconds(0.5);
  Announce(animTextComplete.Get());
  co_await engine::WaitForSeconds(2.0);
  if (animTextNextRound) {
    // A Japanese game names the round in Japanese, as its HUD does.
    animTextNextRound->SetText((AppManager::IsJP() ? "ラウンド " : "ROUND ") +
                               std::to_string(round + 1));
    Announce(animTextNextRound.Get());
  }
  if (textAddingBalls) textAddingBalls->text = "+" + std::to_string(BallsPerRound);
  co_await engine::WaitForSeconds(1.0);

  ++round;
  ShowRound();
  SetBasePoints(BasePointOfRound(round));
  if (objGoal)
    for (GoalHoops* hoop : objGoal->GetComponentsInChildren<GoalHoops>(true)) hoop->SetColorOn();
  if (numberPanel) numberPanel->ResetAll();
  if (DataManager* data = DataManager::Instance()) {
    // Shots taken during the change are already paid for: the checkpoint keeps today's count.
    data->hoopsTmpRound = round;
    data->hoopsTmpScore = score;
    // The saved count includes the nine balls that the loop below has yet to hand out: with 4
    // left, 13 is stored while the display still shows 4.
    data->hoopsTmpBallLeft = ballLeft + BallsPerRound;
    data->hoopsTmpShots = numShot;
    data->hoopsTmpGoals = numGoal;
    data->hoopsTmpSwishes = numSwish;
  }

  if (textBallLeft) {
    textBallLeft->ChangeColor(White);
    textBallLeft->SetOutline(false);
    textBallLeft->PlayAnimeNoReset(std::to_string(ballLeft));
    StartCoroutine(ResetBallTextAnimeAfter(BallTextResetDelay));
  }
  // The first ball comes at once and the other eight 0.12 seconds apart, while the label runs from
  // +8 to +1 and then goes blank. Raising ballLeft by one each time, instead of setting a total,
  // keeps shots taken in between deducted.
  for (int i = 1; i <= BallsPerRound; ++i) {
    if (i > 1) co_await engine::WaitForSeconds(AddBallInterval);
    ++ballLeft;
    ShowBallLeft();
    if (textAddingBalls)
      textAddingBalls->text = i < BallsPerRound ? "+" + std::to_string(BallsPerRound - i) : "";
  }
  co_await engine::WaitForSeconds(AddBallInterval);
  // Lowered once all nine balls are in, so that EndTest can act again. No wait lies between this
  // and the check below, so Update cannot end the game before an already filled round gets its
  // balls.
  isRoundCompleted = false;
  // A round finished while its balls were still coming in gets its own change now.
  if (numberPanel && numberPanel->IsAllOn()) {
    isRoundCompleted = true;
    StartCoroutine(RoundChange());
  }
}

void GameHoopsController::EndTest() {
  // Zero balls alone does not end the game: a pending round change still brings nine, and a ball
  // that is still high may yet score and complete the round.
  if (ballLeft > 0 || isRoundCompleted) return;
  if (play_balls::AnyBallUpHigh(scriptLauncher.Get())) return;
  if (state == GameState::RESULT) return;
  FadeOutGameMusic(ResultMusicFadeSeconds);
  if (scriptLauncher) scriptLauncher->SetEnabled(false);
  SetPauseButton(false);
  // The shot that emptied the budget left the number popped; this settles it half a second later.
  StartCoroutine(ResetBallTextAnimeAfter(0.5));
  AppManager::currentGamePhase = GamePhase::GameResult;
  state = GameState::RESULT;
  if (ReplayRecorder* recorder = ReplayRecorder::Current())
    recorder->HoopsGameOver(score, numShot, numGoal, numSwish, round);
  StartCoroutine(ShowResultLater());
}

engine::Task GameHoopsController::ShowResultLater() {
  co_await engine::WaitForSeconds(ResultDelay);
  if (scriptResult) scriptResult->ShowResult();
}

void GameHoopsController::ShowScore() {
  if (textScore) textScore->text = engine::FormatNumber("#,0", score);
}

void GameHoopsController::ShowRound() {
  if (textRound) textRound->text = std::to_string(round);
}

void GameHoopsController::ShowBallLeft() {
  if (textBallLeft) textBallLeft->ChangeText(std::to_string(ballLeft));
}

void GameHoopsController::SetPauseButton(bool shown) {
  if (btnPause) btnPause->SetActive(shown);
}

void GameHoopsController::FadeOutGameMusic(float seconds) {
  if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBGMGame(seconds);
}

void GameHoopsController::PushedPause() {
  play_pause::Pause(scriptLauncher.Get(), btnPause.Get());
}

void GameHoopsController::PushedResume() {
  play_pause::Resume(scriptLauncher.Get(), btnPause.Get());
}

void GameHoopsController::PushedExit(bool) {
  // Exit, restart and round replay share isMovedScene: the first one taken wins, and later taps
  // cannot start another scene change.
  if (isMovedScene) return;
  isMovedScene = true;
  play_pause::ReleaseClock(scriptLauncher.Get());
  DataManager* data = DataManager::Instance();
  // Copied before ResetData runs, so the reset cannot affect the name passed to MoveScene.
  const std::string current =
      data && !data->stageSceneName.empty() ? data->stageSceneName : gameObject().scene().name();
  // The round checkpoint stays: the course select clears it before the next HOOP-9 game.
  if (data) data->ResetData();
  PlaySE(SEID::ButtonBack);
  if (AppManager* app = AppManager::Instance()) app->MoveScene("Title", current, true, nullptr, 0.0f);
  FadeOutGameMusic(MusicFadeSeconds);
}

void GameHoopsController::PushedRetry(bool) {
  if (isMovedScene) return;
  isMovedScene = true;
  play_pause::ReleaseClock(scriptLauncher.Get());
  PlaySE(SEID::ButtonOn);
  if (DataManager* data = DataManager::Instance()) {
    data->ResetData();
    // Unlike the round replay, a restart drops the round checkpoint before the scene reloads, so
    // the new game begins at round 1.
    data->ResetHoopsInfoRoundSaveData();
    FadeOutGameMusic(MusicFadeSeconds);
    data->SetHoopsInfoAndMoveScene(0);
  }
}

void GameHoopsController::PushedRetryThisRound() {
  if (isMovedScene) return;
  isMovedScene = true;
  play_pause::ReleaseClock(scriptLauncher.Get());
  if (DataManager* data = DataManager::Instance()) {
    // The replay is counted here; the pause panel compares this number with MaxRetry when it
    // opens.
    ++data->numOfRetry;
    FadeOutGameMusic(MusicFadeSeconds);
    // The new scene starts from the checkpoint: the round's first score, counts and balls.
    data->SetHoopsInfoAndMoveScene(0);
  }
}

void GameHoopsController::PushedLB() {
  PlaySE(SEID::ButtonOn);
  HideBanner();
  AppManager::currentGamePhase = GamePhase::Ranking;
  LoadDialogScene(
      "DialogRankingHoops", [] { HideBanner(); },
      [] { AppManager::currentGamePhase = GamePhase::GameResult; }, nullptr);
}
