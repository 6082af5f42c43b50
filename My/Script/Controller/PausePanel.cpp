/*
 * Opens and closes the pause panel and sells the replay, leaving each mode's part to virtual
 * calls. Pausing stops the game through CallPause before ShowPause refreshes the replay rows;
 * resuming shuts off input before CallResume. A replay goes from payment through a short real-time
 * wait to CallReplay, and isReplaying_ blocks a second purchase on the way.
 */
#include "My/Script/Controller/PausePanel.h"

#include <string>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/PaidReplay.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void PausePanel::Start() {
  if (canvGp) canvGp->alpha = 0.0f;
  // The panel is hidden by zero alpha, not deactivated, so its input must be off too or it could
  // catch taps meant for the game.
  SetPanelInput(false);
  SetActive(objButtonRetry, true);
  if (textStageType) textStageType->text = StageTypeText();
}

void PausePanel::SetPanelInput(bool on) {
  if (!canvGp) return;
  canvGp->interactable = on;
  canvGp->blocksRaycasts = on;
}

void PausePanel::PushedPauseButton() {
  SetActive(objButtonPause, false);
  CallPause();
  ShowPause();
  PlaySE(SEID::ButtonOn);
}

void PausePanel::ShowPause() {
  if (canvGp) {
    if (auto* animator = canvGp->GetComponent<engine::Animator>()) {
      // Returning to the "Idol" state first makes "Show" start from the same pose at each opening.
      animator->Play("Idol");
      animator->SetTrigger("Show");
    }
  }
  SetPanelInput(true);

  DataManager* data = DataManager::Instance();
  // Without a data manager no replay is offered, which also guards the use of data below.
  const bool offered = data && IsReplayOffered();
  engine::Button* replay = ReplayButton();
  if (replay) replay->gameObject().SetActive(offered);
  if (ticketButtonArea) ticketButtonArea->gameObject().SetActive(offered);
  if (offered && replay)
    replay->interactable = data->numOfRetry < DataManager::MaxRetry && data->IsEnoughTickets(1, false, 0);

  ArrangeForReplay(offered);

  if (ticketButtonArea) ticketButtonArea->ReDraw(0);
  DrawNumOfRetryTimes(false);
  if (ShowsRectAd())
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRect();
}

void PausePanel::ArrangeForReplay(bool offered) {
  if (!rectDialog || !rectButtonExit) return;
  // Measured once, before the first change, so repeated openings do not add up. With a height of
  // 600, an exit button at -200 and rows of 120, closing the rows gives 480 and -80.
  if (!measured_) {
    fullHeight_ = rectDialog->sizeDelta.y;
    exitY_ = rectButtonExit->anchoredPosition.y;
    measured_ = true;
  }
  const float closed = offered ? 0.0f : replayRowsHeight;
  rectDialog->sizeDelta.y = fullHeight_ - closed;
  rectButtonExit->anchoredPosition.y = exitY_ + closed;
}

void PausePanel::PushedResumeButton() {
  SetActive(objButtonPause, true);
  SetPanelInput(false);
  if (canvGp)
    if (auto* animator = canvGp->GetComponent<engine::Animator>()) animator->SetTrigger("Hide");
  CallResume();
  PlaySE(SEID::ButtonOn);
}

void PausePanel::PushedExitButton() {
  CallExit();
}

void PausePanel::PushedRetryButton() {
  CallRetry();
}

void PausePanel::OnClickReplay() {
  // One ticket buys one replay: taps during the short wait before the scene changes must not
  // spend a second one.
  if (isReplaying_) return;
  // A failed payment leaves isReplaying_ down, so the player can try again.
  if (!PayForReplay()) return;
  isReplaying_ = true;
  // The replay always follows the spent ticket: no resume or exit may slip in before it.
  SetPanelInput(false);
  if (ticketButtonArea) ticketButtonArea->MinusTicketWithAnime();
  // The stored count rises later, in the controller's replay, so the one just paid for is added to
  // the display: a stored 1 shows as 2.
  DrawNumOfRetryTimes(true);
  PlaySE(SEID::Unlock);
  StartCoroutine(ReplayAfterDelay());
}

engine::Task PausePanel::ReplayAfterDelay() {
  // Real time: the game's clock stands still while the panel is open.
  co_await engine::WaitForSecondsRealtime(ReplayDelaySeconds);
  CallReplay();
}

void PausePanel::DrawNumOfRetryTimes(bool useNow) {
  const DataManager* data = DataManager::Instance();
  if (!textRetryNumOfTimes || !data) return;
  textRetryNumOfTimes->text = "(" + std::to_string(data->numOfRetry + (useNow ? 1 : 0)) + "/" +
                              std::to_string(DataManager::MaxRetry) + ")";
}
