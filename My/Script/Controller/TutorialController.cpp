/*
 * Runs the looping finger hint that demonstrates a shot, with its help panels and on/off switch.
 * SetLauncherAndGameController supplies the shot point and camera, and must come first for the
 * finger to be aimed. StartTutorial then waits and calls ShowHelp, which starts
 * StartFingerAnimation. That method repeats itself through delayed calls, and keeps its tweens in
 * idTween to idTween4 so that KillTweens can stop a pass at any stage. The switch stops or
 * restarts the loop and stores the choice in DataManager.
 */
#include "My/Script/Controller/TutorialController.h"

#include "My/Script/Controller/GameController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Objects/Launcher.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTween.h"

namespace {
void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
  if (object) object->SetActive(on);
}
engine::TweenManager& Tweens() {
  return engine::Engine::Current().tweens();
}
}  // namespace

void TutorialController::Awake() {
  isStarted = true;
  IsTutorialOn = false;
  if (rectFingerPosition) {
    rectFingerPosition->gameObject().SetActive(false);
    canvGpFinger = rectFingerPosition->GetComponent<engine::CanvasGroup>();
    // The rest angle is read before the finger first moves; each pass tilts away from it and
    // returns to it.
    angelZNormal = rectFingerPosition->transform().localEulerAngles().z;
  }
  SetActive(objHelpHeight, false);
  SetActive(objHelpPower, false);
  SetActive(objScoreList, false);
  const DataManager* data = DataManager::Instance();
  if (switchHelp)
    switchHelp->SetInitialValueAndCallback(
        data && data->SwitchOnOffHelp ? 1.0f : 0.0f,
        engine::BindToLife<float>(*this, [this](float v) { CallbackSwitchHelpValueChanged(v); }));
  SetActive(objSwitchHelpArea, false);
}

void TutorialController::OnDestroy() {
  // The move, scale and fade are given no SetLink here, so they are ended through their handles.
  KillTweens();
}

void TutorialController::SetLauncherAndGameController(Launcher& shooter, GameController& controller) {
  launcher = shooter;
  gameCtrl = controller;
  cameraForShot = shooter.thisCamera;
  if (rectFingerPosition) {
    canvGpFinger = rectFingerPosition->GetComponent<engine::CanvasGroup>();
    angelZNormal = rectFingerPosition->transform().localEulerAngles().z;
  }
  ProjectPoints();
}

void TutorialController::ProjectPoints() {
  const Launcher* shooter = launcher.Get();
  const engine::Camera* camera = cameraForShot.Get();
  // If something is missing, the last projected points stay in use.
  if (!shooter || !shooter->shotPoint || !camera || !rectTutorialArea) return;
  const glm::vec3 shot = shooter->shotPoint->transform().position();
  shotPosition = shot + glm::vec3(0.0f, offsetYFromShotPosition, 0.0f);
  releasePositon = shot + glm::vec3(0.0f, offsetYReleasePosition, 0.0f);
  // World point to screen point, with the depth dropped, then to rectTutorialArea's local space,
  // where the finger is placed.
  shotPos = rectTutorialArea->ScreenToLocal(glm::vec2(camera->WorldToScreenPoint(shotPosition)));
  releasePos = rectTutorialArea->ScreenToLocal(glm::vec2(camera->WorldToScreenPoint(releasePositon)));
}

void TutorialController::StartTutorial() {
  Tweens()
      .DelayedCall(
          0.01,
          [this] {
            IsTutorialOn = true;
            // The switch appears even with help off, since it is the way to turn help on.
            SetActive(objSwitchHelpArea, true);
            const DataManager* data = DataManager::Instance();
            if (!data || !data->SwitchOnOffHelp) return;
            // Kept in idTween, so switching help off during the wait cancels the first show.
            idTween = Tweens().DelayedCall(timeLoopWaiting, [this] { ShowHelp(); }).SetLink(*this).handle();
          })
      .SetLink(*this);
}

void TutorialController::ShowHelp() {
  if (rectFingerPosition) rectFingerPosition->gameObject().SetActive(true);
  StartFingerAnimation();
  SetActive(objHelpHeight, true);
  SetActive(objHelpPower, true);
}

void TutorialController::SetFingerAngle(float degrees) {
  if (!rectFingerPosition) return;
  glm::vec3 e = rectFingerPosition->transform().localEulerAngles();
  e.z = degrees;
  rectFingerPosition->transform().SetLocalEulerAngles(e);
}

void TutorialController::StartFingerAnimation() {
  // A pass may still be running or waiting when this is called; two would fight over the same
  // finger.
  KillTweens();
  engine::RectTransform* finger = rectFingerPosition.Get();
  if (!finger) return;
  // The layout may have changed since the last pass (a resized window): aim afresh.
  ProjectPoints();
  // The previous pass left the finger at the release point, enlarged and faded out, so position,
  // angle, scale and alpha are put back.
  finger->anchoredPosition = shotPos;
  SetFingerAngle(angelZNormal);
  finger->transform().SetLocalScale(glm::vec3(1.0f));
  if (canvGpFinger) canvGpFinger->alpha = 1.0f;

  idTween = Tweens()
                .Value(angelZNormal, angelZNormal + angleZforFingerDown, timeFingerDown,
                       [this](float z) { SetFingerAngle(z); })
                .SetLink(*this)
                .OnComplete([this] {
                  engine::RectTransform* f = rectFingerPosition.Get();
                  if (!f) return;
                  // The lift is centred on timeSwiping: with timeSwiping 1.0 and timeFinerUp 0.4
                  // it runs from 0.8 to 1.2. timeFinerUp must not exceed twice timeSwiping, or the
                  // delay turns negative. The swipe's own timeSwipingWait is not counted in.
                  const double liftDelay = timeSwiping - timeFinerUp / 2.0;
                  idTween =
                      engine::MoveAnchored(*f, releasePos, timeSwiping).SetDelay(timeSwipingWait).handle();
                  idTween2 = Tweens()
                                 .Value(angelZNormal + angleZforFingerDown, angelZNormal, timeFinerUp,
                                        [this](float z) { SetFingerAngle(z); })
                                 .SetDelay(liftDelay)
                                 .SetLink(*this)
                                 .handle();
                  idTween3 = Tweens()
                                 .Scale(f->transform(), glm::vec3(scaleUpSize), timeFinerUp)
                                 .SetDelay(liftDelay)
                                 .handle();
                  // The end of the fade schedules the next pass, so a finger without a CanvasGroup
                  // makes a single one.
                  if (canvGpFinger)
                    idTween4 = engine::FadeAlpha(*canvGpFinger, 0.0f, timeFinerUp)
                                   .SetDelay(liftDelay)
                                   .OnComplete([this] {
                                     idTween4 =
                                         Tweens()
                                             .DelayedCall(timeLoopWaiting, [this] { StartFingerAnimation(); })
                                             .SetLink(*this)
                                             .handle();
                                   })
                                   .handle();
                })
                .handle();
}

void TutorialController::KillTweens() {
  // Zero marks a free slot, so a second call finds nothing to kill.
  for (engine::TweenHandle* h : {&idTween, &idTween2, &idTween3, &idTween4}) {
    if (*h) Tweens().Kill(*h);
    *h = 0;
  }
}

// isResult also hides the switch; the switch's own callback passes false, so the player can turn
// help back on.
void TutorialController::StopTutorial(bool isResult) {
  KillTweens();
  if (rectFingerPosition) rectFingerPosition->gameObject().SetActive(false);
  SetActive(objHelpHeight, false);
  SetActive(objHelpPower, false);
  if (isResult) SetActive(objSwitchHelpArea, false);
}

void TutorialController::CallbackSwitchHelpValueChanged(float value) {
  const bool on = value > 0.5f;
  if (on) {
    ShowHelp();
  } else {
    StopTutorial(false);
  }
  if (DataManager* data = DataManager::Instance()) data->SetAndSaveSwitchOnOffHelp(on);
  // During play the score list is left alone; it follows the switch while the game is paused.
  if (AppManager::currentGamePhase == GamePhase::GamePause) SetActive(objScoreList, on);
}

void TutorialController::ChangePausePartsForTuto() {
  if (rectPauseButtons) rectPauseButtons->anchoredPosition = anchPauseButtonsInTuto;
  const DataManager* data = DataManager::Instance();
  SetActive(objScoreList, data && data->SwitchOnOffHelp);
}

void TutorialController::EndPause() {
  SetActive(objScoreList, false);
}

bool TutorialController::isFingerShown() const {
  // activeInHierarchy also gives false when a parent is inactive.
  return rectFingerPosition && rectFingerPosition->gameObject().activeInHierarchy();
}
