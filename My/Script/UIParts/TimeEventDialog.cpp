/*
 * Runs the time-gift dialog from opening to closing. Show resets everything and plays the opening
 * motion, AfterShown then starts the preload, and ReadyCheck polls until a video is ready or its
 * tries run out. Input is held back by two separate locks: the button group's during the motions,
 * and the buttons' own until the polling ends. Both must be open before a tap counts.
 */
#include "My/Script/UIParts/TimeEventDialog.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/UiKit/Icons.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "My/Script/Util/CanvasFade.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {
engine::TweenManager& Tweens() {
  return engine::Engine::Current().tweens();
}
}  // namespace

// The first showing happens here, with the count and callbacks that ShowDialog stored earlier;
// later showings start from ShowDialog itself.
void TimeEventDialog::Start() {
  isStarted = true;
  Show();
}

void TimeEventDialog::ShowDialog(int numOfTickets, std::function<void()> callbackClose,
                                 std::function<void()> callbackClaim) {
  sNumOfTickets = std::to_string(numOfTickets);
  callbackButtonClose = std::move(callbackClose);
  callbackButtonClaim = std::move(callbackClaim);
  if (isStarted) Show();
}

void TimeEventDialog::SetButtonsInput(bool on) {
  if (canvGpButtons) canvGpButtons->interactable = on;
}

void TimeEventDialog::SetButtonsEnabled(bool on) {
  if (btnClose) btnClose->interactable = on;
  if (btnClaim) btnClaim->interactable = on;
}

void TimeEventDialog::Show() {
  // A re-check left from an earlier showing would otherwise run beside the new one, using up its
  // tries and perhaps enabling the buttons early.
  Tweens().Kill(reChkCall_);
  if (textNumOfTickets) textNumOfTickets->text = sNumOfTickets;
  if (canvGpBG) {
    canvGpBG->alpha = 0.0f;
    canvGpBG->gameObject().SetActive(true);
  }
  SetButtonsInput(false);
  SetButtonsEnabled(false);
  cntReChk = 0;
  if (canvGpBG) FadeCanvasGroup(*canvGpBG, 1.0f, 0.2, true);
  // With no panel to scale there is no motion to wait for, so the next step follows at once.
  if (!rectDialog) {
    AfterShown();
    return;
  }
  engine::Transform& t = rectDialog->transform();
  t.SetLocalScale(glm::vec3(0.0f));
  Tweens()
      .Scale(t, glm::vec3(1.0f), 0.4)
      .SetEase(engine::Ease::OutBack)
      .SetUpdate(true)
      .OnComplete(engine::BindToLife<>(*this, [this] { AfterShown(); }));
}

void TimeEventDialog::AfterShown() {
  SetButtonsInput(true);
  if (loadReward) loadReward();
  ReadyCheck();
}

// The first check is immediate and up to 16 more follow, 0.5 seconds apart. Without a video the
// seventeenth check finds cntReChk at 16 and enables the buttons, about 8 seconds after the dialog
// has opened.
void TimeEventDialog::ReadyCheck() {
  const bool ready = isRewardAdsReady && isRewardAdsReady();
  if (!ready && cntReChk < MaxReChk) {
    ++cntReChk;
    reChkCall_ = Tweens()
                     .DelayedCall(ReChkSeconds, engine::BindToLife<>(*this, [this] { ReadyCheck(); }))
                     .SetLink(*this)
                     .handle();
    return;
  }
  // Without a video the player may still close, or claim and be told none is ready.
  SetButtonsEnabled(true);
}

void TimeEventDialog::Hide() {
  // A pending re-check must not enable the buttons of a dialog that is closing.
  Tweens().Kill(reChkCall_);
  SetButtonsInput(false);
  if (canvGpBG) FadeCanvasGroup(*canvGpBG, 0.0f, 0.2, true);
  // The background is switched off only after the 0.4 second shrink, by which time the 0.2 second
  // fade is over too. The canvas itself stays active, and Show switches the background on again.
  auto done = engine::BindToLife<>(*this, [this] {
    if (canvGpBG) canvGpBG->gameObject().SetActive(false);
  });
  if (!rectDialog) {
    done();
    return;
  }
  Tweens().Scale(rectDialog->transform(), glm::vec3(0.0f), 0.4).SetUpdate(true).OnComplete(done);
}

void TimeEventDialog::OnClickButtonClose() {
  // The owner hears of the press before the closing motion starts, not when it ends.
  if (callbackButtonClose) callbackButtonClose();
  Hide();
}

void TimeEventDialog::OnClickButtonClaim() {
  if (callbackButtonClaim) callbackButtonClaim();
  Hide();
}

TimeEventDialog& BuildTimeEventDialog(engine::Scene& scene, int sortingOrder) {
  using ui::Layout;
  engine::GameObject& canvas = ui::Canvas(scene, "TimeEventDialog", sortingOrder);
  auto& dialog = canvas.AddComponent<TimeEventDialog>();
  const bool jp = AppManager::IsJP();

  engine::UiImage& bg = ui::Image(canvas, "BG", Layout::Fill(), ui::colors::Dim);
  dialog.canvGpBG = ui::Group(bg.gameObject());
  engine::UiImage& panel =
      ui::Image(bg.gameObject(), "Dialog", Layout::At({0.5f, 0.5f}, {0, 0}, {900, 820}), ui::colors::Panel);
  dialog.rectDialog = panel.GetComponent<engine::RectTransform>();
  engine::GameObject& p = panel.gameObject();
  ui::Label(p, "Title", jp ? "プレゼント" : "Time gift", 64, Layout::Row(1.0f, -90, 100, 40),
            ui::colors::Gold);
  ui::Label(p, "Message", jp ? "動画を見てチケットをもらおう！" : "Watch a video to get tickets!", 44,
            Layout::At({0.5f, 0.68f}, {0, 0}, {800, 120}));
  ui::Image(p, "TicketIcon", Layout::At({0.5f, 0.47f}, {-110, 0}, {150, 150}), ui::colors::White).texture =
      ui::TicketIcon();
  dialog.textNumOfTickets =
      ui::Label(p, "TextNumOfTickets", "", 80, Layout::At({0.5f, 0.47f}, {80, 0}, {220, 110}));

  engine::GameObject& buttons = ui::Node(p, "Buttons", Layout::Row(0.0f, 110, 150, 40));
  dialog.canvGpButtons = ui::Group(buttons);
  // The button handlers hold a Ref and test it, so a press does nothing once the dialog is gone.
  engine::Ref<TimeEventDialog> ref(dialog);
  dialog.btnClose = ui::Button(
      buttons, "OnClickButtonClose", jp ? "閉じる" : "Close", Layout::At({0.5f, 0.5f}, {-205, 0}, {380, 130}),
      [ref] {
        if (ref) ref->OnClickButtonClose();
      },
      ui::colors::Blue);
  dialog.btnClaim = ui::Button(
      buttons, "OnClickButtonClaim", jp ? "受け取る" : "Claim",
      Layout::At({0.5f, 0.5f}, {205, 0}, {380, 130}),
      [ref] {
        if (ref) ref->OnClickButtonClaim();
      },
      ui::colors::Orange);  // the main choice here, not a destructive one
  // While the canvas is inactive Start does not run, so ShowDialog can be called first and the
  // dialog opens with its values on activation.
  canvas.SetActive(false);
  return dialog;
}
