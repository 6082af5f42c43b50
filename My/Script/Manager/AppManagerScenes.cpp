// Changing the content scene: load held in the background, fade to black, swap, fade back in.
#include <malloc.h>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Util/CanvasFade.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {
engine::SceneManager& Scenes() {
  return engine::Engine::Current().scenes();
}
}  // namespace

void AppManager::DoLoadScene() {
  if (!sceneUnloadedHandler_) {
    sceneUnloadedHandler_ =
        Scenes().AddSceneUnloaded([this](const std::string&) { StartCoroutine(CleanUpAfterUnload()); });
  }
  if (Scenes().sceneCount() == 1) {
    LoadTitleScene();
    return;
  }
  StartCoroutine(FirstSceneAfterOthersLeft());
}

engine::Task AppManager::FirstSceneAfterOthersLeft() {
  // Scenes opened together with the base scene at launch never run; they are cleared first.
  std::vector<engine::Scene*> others;
  for (int i = 0; i < Scenes().sceneCount(); ++i)
    if (Scenes().GetSceneAt(i).name() != "Base") others.push_back(&Scenes().GetSceneAt(i));
  for (engine::Scene* s : others) OffAllObjectsBeforeUnloadScene(*s);
  while (Scenes().sceneCount() >= 2) co_await engine::NextFrame{};
  co_await engine::WaitForSeconds(1.0);
  if (Scenes().sceneCount() == 1) LoadTitleScene();
}

void AppManager::LoadTitleScene() {
  // The title loads, held, while the launch waits: it is built and its pictures get ready behind
  // the black screen, and the scene change below only lets it appear.
  titleLoad_ = Scenes().LoadSceneAsync("Title");
  titleLoad_->allowSceneActivation = false;
  engine::Engine::Current()
      .tweens()
      .DelayedCall(0.3,
                   [this] {
                     MoveScene("Title", "", false, nullptr, 0.0f);
                     currentGamePhase = GamePhase::Title;
                   })
      .SetLink(*this);
}

void AppManager::MoveScene(const std::string& newSceneName, const std::string& oldScene, bool useFadeOut,
                           std::function<void()> callbackEnd, float timeBlackScreenWaiting) {
  if (sceneLoadedHandler_) Scenes().RemoveSceneLoaded(sceneLoadedHandler_);
  sceneLoadedHandler_ = Scenes().AddSceneLoaded([this](engine::Scene& s) {
    if (s.name() == newSceneName_) OnNewSceneLoaded(s);
  });
  newSceneName_ = newSceneName;
  const bool preloaded = titleLoad_ && newSceneName == "Title" && !titleLoad_->isDone();
  if (preloaded) {
    newSceneLoad_ = std::move(titleLoad_);
  } else {
    newSceneLoad_ = Scenes().LoadSceneAsync(newSceneName);
    newSceneLoad_->allowSceneActivation = false;
  }
  titleLoad_.reset();
  oldSceneName = oldScene;
  callbackEndFadeOut = std::move(callbackEnd);
  isEndFadeOutScene = false;

  if (useFadeOut && canvGpFade) {
    canvGpFade->alpha = 0.0f;
    canvGpFade->gameObject().SetActive(true);
    FadeCanvasGroup(*canvGpFade, 1.0f, FadeOutCanvasTime, true).OnComplete([this, timeBlackScreenWaiting] {
      if (callbackEndFadeOut) callbackEndFadeOut();
      if (!oldSceneName.empty()) OffAllObjectsBeforeUnloadScene(oldSceneName);
      if (timeBlackScreenWaiting <= 0.0f) {
        AllowNewScene();
      } else {
        engine::Engine::Current()
            .tweens()
            .DelayedCall(timeBlackScreenWaiting, [this] { AllowNewScene(); })
            .SetUpdate(true)
            .SetLink(*this);
      }
    });
  } else {
    if (!oldSceneName.empty()) OffAllObjectsBeforeUnloadScene(oldSceneName);
    if (canvGpFade) {
      canvGpFade->gameObject().SetActive(true);
      canvGpFade->alpha = 1.0f;
    }
    if (preloaded) {
      StartCoroutine(AllowNewSceneNextFrame());
    } else {
      AllowNewScene();
    }
  }
  if (adsLink.HideBanner) adsLink.HideBanner();
}

void AppManager::AllowNewScene() {
  isEndFadeOutScene = true;
  if (newSceneLoad_) newSceneLoad_->allowSceneActivation = true;
}

engine::Task AppManager::AllowNewSceneNextFrame() {
  co_await engine::NextFrame{};
  AllowNewScene();
}

void AppManager::OnNewSceneLoaded(engine::Scene& scene) {
  Scenes().SetActiveScene(scene);
  Scenes().RemoveSceneLoaded(sceneLoadedHandler_);
  sceneLoadedHandler_ = 0;
  // The controller is looked up before the wait starts: the wait usually finds the fade-out
  // over already and fades in at once, which needs the controller.
  baseController = nullptr;
  for (engine::GameObject* root : scene.GetRootGameObjects()) {
    if (ScreenController* c = root->GetComponentInChildren<ScreenController>(true)) {
      baseController = c;
      break;
    }
  }
  StartCoroutine(WaitFadeOutThenFadeIn());
}

engine::Task AppManager::WaitFadeOutThenFadeIn() {
  while (!isEndFadeOutScene) co_await engine::NextFrame{};
  FadeIn();
}

void AppManager::FadeIn() {
  if (!baseController || !canvGpFade) return;  // no controller: the screen stays black
  canvGpFade->gameObject().SetActive(true);
  canvGpFade->alpha = 1.0f;
  FadeCanvasGroup(*canvGpFade, 0.0f, FadeInCanvasTime, true)
      .SetDelay(baseController->delayFadeInTime)
      .OnComplete([this] {
        if (canvGpFade) canvGpFade->gameObject().SetActive(false);
        if (baseController) baseController->EndFadeIn();
      });
}

void AppManager::OffAllObjectsBeforeUnloadScene(const std::string& sceneName) {
  if (engine::Scene* scene = Scenes().GetSceneByName(sceneName)) OffAllObjectsBeforeUnloadScene(*scene);
}

void AppManager::OffAllObjectsBeforeUnloadScene(engine::Scene& scene) {
  for (engine::GameObject* root : scene.GetRootGameObjects()) root->SetActive(false);
  Scenes().UnloadSceneAsync(scene);
}

engine::Task AppManager::CleanUpAfterUnload() {
  co_await engine::NextFrame{};
  // Our scenes own their meshes and textures, so what no scene uses is already gone; what is
  // left to give back is the allocator's free memory.
  co_await engine::WaitForSeconds(0.1);
#ifdef __GLIBC__
  malloc_trim(0);  // the browser build's allocator gives nothing back to the page
#endif
  ++cleanupsDone_;
}
