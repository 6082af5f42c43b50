/*
 * Runs the life of a dialog: fade in, accept input, fade out, and tell the opener at three points.
 * Show is reached from Start and from ShowDialog, and input stays blocked until the panel has
 * finished fading in. The two ways of hiding differ in whether the fades run, but both report the
 * start of hiding at once and the end later through callbackHidden.
 */
#include "My/Script/Controller/DialogBaseController.h"

#include "My/Script/Util/CanvasFade.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"

void DialogBaseController::Start() {
  isStarted = true;
  Show();
}

// The opener may call this before Start has run; the callbacks are then just stored, and Start
// does the showing.
void DialogBaseController::ShowDialog(std::function<void()> shown, std::function<void()> startHidden,
                                      std::function<void()> hidden) {
  callbackShown = std::move(shown);
  callbackStartHidden = std::move(startHidden);
  callbackHidden = std::move(hidden);
  if (isStarted) Show();
}

void DialogBaseController::SetUIRaycasterOnOff(bool isOn) {
  if (graphicRaycaster) graphicRaycaster->SetEnabled(isOn);
}

// DoStartDialog and Draw run in the same call that starts the fades, so the content is filled in
// while the panel is still transparent.
void DialogBaseController::Show() {
  SetUIRaycasterOnOff(false);
  for (auto* group : {canvGpBG.Get(), canvGpDialogBase.Get()}) {
    if (!group) continue;
    group->alpha = 0.0f;
    group->gameObject().SetActive(true);
  }
  if (canvGpBG) FadeCanvasGroup(*canvGpBG, 1.0f, timeShowBG, true);
  if (canvGpDialogBase) {
    // The panel pops up as it fades in: a little small at first, a touch past its size, then set.
    engine::Transform& panel = canvGpDialogBase->gameObject().transform();
    panel.SetLocalScale(glm::vec3(PopStartScale));
    engine::Engine::Current()
        .tweens()
        .Scale(panel, glm::vec3(1.0f), timeShowDialog)
        .SetDelay(timeShowDialogDelay)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true);
    // With the default times the panel is done 0.05 + 0.25 = 0.3 s after Show; input opens before
    // the opener and the subclass hear of it.
    FadeCanvasGroup(*canvGpDialogBase, 1.0f, timeShowDialog, true)
        .SetDelay(timeShowDialogDelay)
        .OnComplete(engine::BindToLife<>(*this, [this] {
          SetUIRaycasterOnOff(true);
          if (callbackShown) callbackShown();
          DoDialogShown();
        }));
  }
  DoStartDialog();
  Draw();
}

void DialogBaseController::HideDialog() {
  SetUIRaycasterOnOff(false);
  if (callbackStartHidden) callbackStartHidden();
  if (canvGpDialogBase) FadeCanvasGroup(*canvGpDialogBase, 0.0f, timeHideDialog, true);
  // Bound to this component's life, because the fade may outlast it. With the default times the
  // background ends at 0.05 + 0.2 = 0.25 s, together with the panel's fade, so neither is switched
  // off halfway.
  auto closed = engine::BindToLife<>(*this, [this] {
    if (canvGpDialogBase) canvGpDialogBase->gameObject().SetActive(false);
    if (canvGpBG) canvGpBG->gameObject().SetActive(false);
    if (callbackHidden) callbackHidden();
  });
  if (canvGpBG) {
    FadeCanvasGroup(*canvGpBG, 0.0f, timeHideBG, true).SetDelay(timeHideBGDelay).OnComplete(closed);
  } else {
    closed();
  }
}

void DialogBaseController::HideDialogNoFadeOut() {
  SetUIRaycasterOnOff(false);
  if (callbackStartHidden) callbackStartHidden();
  // The hidden notification comes a moment later instead of inside this call, so the caller can
  // finish its own steps first. The link ties the delayed call to this component.
  engine::Engine::Current()
      .tweens()
      .DelayedCall(0.01,
                   [this] {
                     if (callbackHidden) callbackHidden();
                   })
      .SetLink(*this);
}
