#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

// The time-gift dialog: how many tickets the gift holds, close, and claim (a rewarded video). Its
// buttons come alive once a video is ready, or after a while without one.
class TimeEventDialog : public engine::Component {
 public:
  static constexpr int MaxReChk = 16;
  static constexpr double ReChkSeconds = 0.5;

  engine::Ref<engine::Text> textNumOfTickets;
  engine::Ref<engine::CanvasGroup> canvGpBG;
  engine::Ref<engine::CanvasGroup> canvGpButtons;
  engine::Ref<engine::RectTransform> rectDialog;
  engine::Ref<engine::Button> btnClose;
  engine::Ref<engine::Button> btnClaim;
  std::function<void()> callbackButtonClose;
  std::function<void()> callbackButtonClaim;
  std::string sNumOfTickets;
  bool isStarted = false;
  int cntReChk = 0;

  // The ad manager's rewarded-video readiness and preload, set by the screen that owns the
  // dialog. Without them no video is ever ready and nothing is preloaded.
  std::function<bool()> isRewardAdsReady;
  std::function<void()> loadReward;

  void Start() override;
  void ShowDialog(int numOfTickets, std::function<void()> callbackClose, std::function<void()> callbackClaim);
  void OnClickButtonClose();
  void OnClickButtonClaim();

 private:
  void Show();
  void Hide();
  void AfterShown();
  void ReadyCheck();
  void SetButtonsInput(bool on);
  void SetButtonsEnabled(bool on);

  engine::TweenHandle reChkCall_ = 0;
};

// The dialog on its own canvas in `scene`, inactive until the gift flow activates it.
TimeEventDialog& BuildTimeEventDialog(engine::Scene& scene, int sortingOrder = 80);
