/*
 * Opens a dialog scene over the current one and relays its notifications to the opener.
 * LoadDialogScene stores the callbacks and blocks input, the scene-loaded handler finds the
 * dialog's controller and shows it, and the dialog's hiding brings back the overlay groups and
 * input before the scene is unloaded. There is a single set of callbacks, so one dialog at a time
 * is expected. A dialog that fails to open runs the closing callbacks as well, so the opener is
 * not left waiting.
 */
#include "My/Script/Controller/ControllerBase.h"

#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Util/CanvasFade.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"

namespace {
engine::SceneManager& Scenes() {
  return engine::Engine::Current().scenes();
}
}  // namespace

void ControllerBase::Awake() {
  if (!AppManager::Instance() || AppManager::currentGamePhase == GamePhase::Launch) {
    engine::Log::Info("controller of '" + gameObject().scene().name() +
                      "' removed: the application is not up");
    // Lets a subclass skip its own steps if they still run before the object is gone, as
    // GameController does in Start and Update.
    removed_ = true;
    engine::Destroy(gameObject());
    return;
  }
  AwakeController();
}

void ControllerBase::OnDestroy() {
  auto& tweens = engine::Engine::Current().tweens();
  if (idTweenCommon) tweens.Kill(idTweenCommon);
  if (idTweenCommon2) tweens.Kill(idTweenCommon2);
  // The handler captures a bare this, so it must not outlive the controller.
  if (dialogLoadedHandler_) Scenes().RemoveSceneLoaded(dialogLoadedHandler_);
}

void ControllerBase::SetUIRaycasterOnOff(bool isOn) {
  if (graphicRaycaster) graphicRaycaster->SetEnabled(isOn);
}

void ControllerBase::LoadDialogScene(const std::string& sceneName, std::function<void()> shown,
                                     std::function<void()> startHidden, std::function<void()> hidden) {
  callbackShown = std::move(shown);
  callbackStartHidden = std::move(startHidden);
  callbackHidden = std::move(hidden);
  SetUIRaycasterOnOff(false);
  // Just the latest request may wait for its scene, because the callbacks stored above already
  // belong to it.
  if (dialogLoadedHandler_) Scenes().RemoveSceneLoaded(dialogLoadedHandler_);
  dialogLoadedHandler_ = 0;
  if (!Scenes().IsRegistered(sceneName)) {
    DialogFailedToOpen(sceneName, "there is no such scene");
    return;
  }
  dialogLoadedHandler_ = Scenes().AddSceneLoaded([this, sceneName](engine::Scene& s) {
    // Other scenes may finish loading in the meantime, so the handler keeps waiting until the
    // requested name arrives.
    if (s.name() == sceneName) OnDialogLoaded(s);
  });
  Scenes().LoadSceneAsync(sceneName);
}

void ControllerBase::OnDialogLoaded(engine::Scene& scene) {
  Scenes().RemoveSceneLoaded(dialogLoadedHandler_);
  dialogLoadedHandler_ = 0;
  sceneDialog = scene.name();
  DialogBaseController* dialog = nullptr;
  for (engine::GameObject* root : scene.GetRootGameObjects())
    if ((dialog = root->GetComponentInChildren<DialogBaseController>(true))) break;
  if (dialog) {
    // Copied for the hidden callback, which runs long after the scene parameter has gone out of
    // scope.
    const std::string name = scene.name();
    dialog->ShowDialog(engine::BindToLife<>(*this,
                                            [this] {
                                              if (callbackShown) callbackShown();
                                            }),
                       engine::BindToLife<>(*this,
                                            [this] {
                                              if (callbackStartHidden) callbackStartHidden();
                                              ShowOrHideObjectsAtUIOverlay(true);
                                            }),
                       engine::BindToLife<>(*this, [this, name] {
                         // Input returns before the opener's callback, so a raycaster change made
                         // in that callback stands.
                         SetUIRaycasterOnOff(true);
                         if (callbackHidden) callbackHidden();
                         Scenes().UnloadSceneAsync(name);
                       }));
  } else {
    DialogFailedToOpen(scene.name(), "it has no dialog controller");
    Scenes().UnloadSceneAsync(scene);
    return;
  }
  ShowOrHideObjectsAtUIOverlay(false);
}

void ControllerBase::DialogFailedToOpen(const std::string& sceneName, const std::string& why) {
  engine::Log::Error("dialog '" + sceneName + "' cannot open: " + why);
  // As if it had opened and closed at once: the opener's closing action puts its phase back,
  // and the scene takes input again.
  std::function<void()> startHidden = std::move(callbackStartHidden), hidden = std::move(callbackHidden);
  // A moved-from std::function has an unspecified value, so the members are nulled explicitly.
  // Doing it before the calls also means the closing action can store a new set without losing it.
  callbackShown = nullptr;
  callbackStartHidden = nullptr;
  callbackHidden = nullptr;
  if (startHidden) startHidden();
  SetUIRaycasterOnOff(true);
  if (hidden) hidden();
}

void ControllerBase::ShowOrHideObjectsAtUIOverlay(bool isShow) {
  for (auto& group : canvGpsHideAtUIOverlay) {
    if (!group) continue;
    // An earlier fade-out leaves the group inactive, so it has to be activated before it can be
    // seen fading in.
    if (isShow) group->gameObject().SetActive(true);
    // The completion checks a Ref because the group may be destroyed during the 0.4 s fade.
    engine::Ref<engine::CanvasGroup> ref = group;
    auto& tween = FadeCanvasGroup(*group, isShow ? 1.0f : 0.0f, TimeForHideAtUI, true);
    if (!isShow)
      tween.OnComplete([ref] {
        if (ref) ref->gameObject().SetActive(false);
      });
  }
}
