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
  if (dialogLoadedHandler_) Scenes().RemoveSceneLoaded(dialogLoadedHandler_);
  dialogLoadedHandler_ = Scenes().AddSceneLoaded([this, sceneName](engine::Scene& s) {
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
                         SetUIRaycasterOnOff(true);
                         if (callbackHidden) callbackHidden();
                         Scenes().UnloadSceneAsync(name);
                       }));
  } else {
    engine::Log::Warning("dialog scene '" + scene.name() + "' has no dialog controller");
  }
  ShowOrHideObjectsAtUIOverlay(false);
}

void ControllerBase::ShowOrHideObjectsAtUIOverlay(bool isShow) {
  for (auto& group : canvGpsHideAtUIOverlay) {
    if (!group) continue;
    if (isShow) group->gameObject().SetActive(true);
    engine::Ref<engine::CanvasGroup> ref = group;
    auto& tween = FadeCanvasGroup(*group, isShow ? 1.0f : 0.0f, TimeForHideAtUI, true);
    if (!isShow)
      tween.OnComplete([ref] {
        if (ref) ref->gameObject().SetActive(false);
      });
  }
}
