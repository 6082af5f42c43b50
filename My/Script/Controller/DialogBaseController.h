#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class GraphicRaycaster;
}  // namespace engine

// Base of every dialog scene's controller: the fade in and out of background and panel (on
// real time, so dialogs move while the game is paused) and the opener's three notifications.
class DialogBaseController : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvGpBG;
  engine::Ref<engine::CanvasGroup> canvGpDialogBase;
  engine::Ref<engine::GraphicRaycaster> graphicRaycaster;
  float timeShowBG = 0.2f;
  float timeShowDialog = 0.25f;
  static constexpr float PopStartScale = 0.88f;
  float timeShowDialogDelay = 0.05f;
  float timeHideDialog = 0.25f;
  float timeHideBG = 0.2f;
  float timeHideBGDelay = 0.05f;
  std::function<void()> callbackShown, callbackStartHidden, callbackHidden;
  bool isStarted = false;

  void Start() override;

  void ShowDialog(std::function<void()> shown, std::function<void()> startHidden,
                  std::function<void()> hidden);
  void HideDialog();
  // The scene change takes over (a dialog that starts a game): no fade-out.
  void HideDialogNoFadeOut();
  void SetUIRaycasterOnOff(bool isOn);

  virtual void DoStartDialog() {}
  virtual void Draw() {}
  virtual void DoDialogShown() {}

 private:
  void Show();
};
