#pragma once

#include <functional>
#include <string>
#include <vector>

#include "My/Script/Manager/ScreenController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace engine {
class CanvasGroup;
class GraphicRaycaster;
}  // namespace engine

// Base of every content scene's controller: opens dialog scenes over the scene, hides the
// scene's overlay groups meanwhile and relays the dialog's three notifications to the opener.
class ControllerBase : public ScreenController {
 public:
  static constexpr float TimeForHideAtUI = 0.4f;

  engine::Ref<engine::GraphicRaycaster> graphicRaycaster;
  std::vector<engine::Ref<engine::CanvasGroup>> canvGpsHideAtUIOverlay;
  int idTweenCommon = 0;
  int idTweenCommon2 = 0;
  std::string sceneDialog;
  std::function<void()> callbackShown, callbackStartHidden, callbackHidden;

  // A scene opened before the application is up, or together with the base scene at launch,
  // never runs: its controller removes its own object.
  void Awake() override;
  void OnDestroy() override;

  void LoadDialogScene(const std::string& sceneName, std::function<void()> shown,
                       std::function<void()> startHidden, std::function<void()> hidden);
  void SetUIRaycasterOnOff(bool isOn);
  void ShowOrHideObjectsAtUIOverlay(bool isShow);

 protected:
  // The subclass's own creation step, after the checks.
  virtual void AwakeController() {}
  // True when Awake removed this controller.
  bool removed() const { return removed_; }

 private:
  void OnDialogLoaded(engine::Scene& scene);
  void DialogFailedToOpen(const std::string& sceneName, const std::string& why);

  bool removed_ = false;
  engine::HandlerId dialogLoadedHandler_ = 0;
};
