/*
 * Supplies the shared pause panel with this mode's replay button, label and controller calls. The
 * replay is offered when hoopsTmpRound is 2 or more, so round 1 hides it, as does a missing
 * DataManager. Each call to the controller is skipped when gameCtrlH is unset.
 */
#include "My/Script/Controller/PauseHoops.h"

#include "My/Script/Controller/GameHoopsController.h"
#include "My/Script/Manager/DataManager.h"
#include "engine/ui/Button.h"

engine::Button* PauseHoops::ReplayButton() const {
  return buttonRetryThisRound.Get();
}

bool PauseHoops::IsReplayOffered() const {
  // A checkpoint exists from the second round on.
  const DataManager* data = DataManager::Instance();
  return data && data->hoopsTmpRound > 1;
}

std::string PauseHoops::StageTypeText() const {
  return DataManager::HoopTypeName;
}

void PauseHoops::CallPause() {
  if (gameCtrlH) gameCtrlH->PushedPause();
}

void PauseHoops::CallResume() {
  if (gameCtrlH) gameCtrlH->PushedResume();
}

void PauseHoops::CallExit() {
  if (gameCtrlH) gameCtrlH->PushedExit(false);
}

void PauseHoops::CallRetry() {
  if (gameCtrlH) gameCtrlH->PushedRetry(false);
}

void PauseHoops::CallReplay() {
  if (gameCtrlH) gameCtrlH->PushedRetryThisRound();
}
