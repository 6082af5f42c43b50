/*
 * Adapts the shared pause panel to staged play by answering its questions from the run state and
 * passing its buttons on to callbacks. Each callback is tested first, so one left unset makes its
 * call do nothing.
 */
#include "My/Script/Controller/Pause.h"

#include "My/Script/Manager/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

void Pause::Start() {
  PausePanel::Start();
  const DataManager* data = DataManager::Instance();
  if (objTrainingMode) objTrainingMode->SetActive(data && (data->isTraining || data->isCustomCourse));
}

engine::Button* Pause::ReplayButton() const {
  return buttonRetryThisStage.Get();
}

// Stage 2 of a regular course offers the replay; stage 1, training and custom courses don't.
bool Pause::IsReplayOffered() const {
  const DataManager* data = DataManager::Instance();
  return data && data->stage != 1 && !data->isTraining && !data->isCustomCourse;
}

// An unset tutorial callback counts as no tutorial, so the ad shows.
bool Pause::ShowsRectAd() const {
  return !(tutorialCtrl.IsTutorialOn && tutorialCtrl.IsTutorialOn());
}

std::string Pause::StageTypeText() const {
  const DataManager* data = DataManager::Instance();
  return data ? data->CurrentStageTypeString() : "";
}

void Pause::CallPause() {
  if (gameCtrl.PushedPause) gameCtrl.PushedPause();
}

// The game resumes before the tutorial learns that the pause is over.
void Pause::CallResume() {
  if (gameCtrl.PushedResume) gameCtrl.PushedResume();
  if (tutorialCtrl.EndPause) tutorialCtrl.EndPause();
}

void Pause::CallExit() {
  if (gameCtrl.PushedExit) gameCtrl.PushedExit(false);
}

void Pause::CallRetry() {
  if (gameCtrl.PushedRetry) gameCtrl.PushedRetry(false);
}

void Pause::CallReplay() {
  if (gameCtrl.PushedRetryThisStage) gameCtrl.PushedRetryThisStage(false);
}
