#include "My/Script/Controller/Pause.h"

#include <string>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace {
void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void Pause::Start() {
  if (canvGp) canvGp->alpha = 0.0f;
  SetPanelInput(false);
  SetActive(objButtonRetry, true);
  const DataManager* data = DataManager::Instance();
  SetActive(objTrainingMode, data && (data->isTraining || data->isCustomCourse));
  if (textStageType && data) textStageType->text = data->CurrentStageTypeString();
}

void Pause::SetPanelInput(bool on) {
  if (!canvGp) return;
  canvGp->interactable = on;
  canvGp->blocksRaycasts = on;
}

void Pause::PushedPauseButton() {
  SetActive(objButtonPause, false);
  if (gameCtrl.PushedPause) gameCtrl.PushedPause();
  ShowPause();
  PlaySE(SEID::ButtonOn);
}

void Pause::ShowPause() {
  if (canvGp) {
    if (auto* animator = canvGp->GetComponent<engine::Animator>()) {
      animator->Play("Idol");
      animator->SetTrigger("Show");
    }
  }
  SetPanelInput(true);

  DataManager* data = DataManager::Instance();
  const bool offered = data && data->stage != 1 && !data->isTraining && !data->isCustomCourse;
  if (buttonRetryThisStage) buttonRetryThisStage->gameObject().SetActive(offered);
  if (ticketButtonArea) ticketButtonArea->gameObject().SetActive(offered);
  if (offered && buttonRetryThisStage)
    buttonRetryThisStage->interactable =
        data->numOfRetry < DataManager::MaxRetry && data->IsEnoughTickets(1, false, 0);

  if (ticketButtonArea) ticketButtonArea->ReDraw(0);
  DrawNumOfRetryTimes(false);

  const bool tutorialRunning = tutorialCtrl.IsTutorialOn && tutorialCtrl.IsTutorialOn();
  if (!tutorialRunning)
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRect();
}

void Pause::PushedResumeButton() {
  SetActive(objButtonPause, true);
  SetPanelInput(false);
  if (canvGp)
    if (auto* animator = canvGp->GetComponent<engine::Animator>()) animator->SetTrigger("Hide");
  if (gameCtrl.PushedResume) gameCtrl.PushedResume();
  if (tutorialCtrl.EndPause) tutorialCtrl.EndPause();
  PlaySE(SEID::ButtonOn);
}

void Pause::PushedExitButton() {
  if (gameCtrl.PushedExit) gameCtrl.PushedExit(false);
}

void Pause::PushedRetryButton() {
  if (gameCtrl.PushedRetry) gameCtrl.PushedRetry(false);
}

void Pause::OnClickRetryThisStage() {
  // One ticket buys one replay: taps during the short wait before the scene changes must not
  // spend a second one.
  if (isRetryingThisStage_) return;
  DataManager* data = DataManager::Instance();
  if (!data) return;
  switch (data->PayForStageRetry()) {
    case DataManager::StageRetryPayment::Paid:
      break;
    case DataManager::StageRetryPayment::AtLimit:
      PlaySE(SEID::Error);
      return;
    case DataManager::StageRetryPayment::NoTicket:
      return;
  }
  isRetryingThisStage_ = true;
  // The replay always follows the spent ticket: no resume or exit may slip in before it.
  SetPanelInput(false);
  if (ticketButtonArea) ticketButtonArea->MinusTicketWithAnime();
  DrawNumOfRetryTimes(true);
  PlaySE(SEID::Unlock);
  StartCoroutine(RetryThisStageAfterDelay());
}

engine::Task Pause::RetryThisStageAfterDelay() {
  // Real time: the game's clock stands still while the panel is open.
  co_await engine::WaitForSecondsRealtime(RetryThisStageDelaySeconds);
  if (gameCtrl.PushedRetryThisStage) gameCtrl.PushedRetryThisStage(false);
}

void Pause::DrawNumOfRetryTimes(bool useNow) {
  const DataManager* data = DataManager::Instance();
  if (!textRetryNumOfTimes || !data) return;
  textRetryNumOfTimes->text = "(" + std::to_string(data->numOfRetry + (useNow ? 1 : 0)) + "/" +
                              std::to_string(DataManager::MaxRetry) + ")";
}
