#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
class TicketButtonArea;

// What the pause panels of every game mode share: opening and closing on real time (the game's
// clock stands still behind them), resume, exit, restart, and the replay of the current stage
// or round for one ticket, at most MaxRetry times a run. Each mode says when the replay is
// offered, which button it is and what its controller is told.
class PausePanel : public engine::Component {
 public:
  static constexpr double ReplayDelaySeconds = 0.2;

  // Set in the scene. The panel's canvas group carries its Animator ("Idol", "Show", "Hide").
  engine::Ref<engine::CanvasGroup> canvGp;
  engine::Ref<engine::GameObject> objButtonPause;
  engine::Ref<engine::GameObject> objButtonRetry;
  engine::Ref<engine::Text> textStageType;
  engine::Ref<engine::Text> textRetryNumOfTimes;
  engine::Ref<TicketButtonArea> ticketButtonArea;
  // The plate and the way to the title under the replay's rows, which close up when no replay
  // is offered.
  engine::Ref<engine::RectTransform> rectDialog;
  engine::Ref<engine::RectTransform> rectButtonExit;
  float replayRowsHeight = 0.0f;

  void Start() override;

  // Buttons.
  void PushedPauseButton();
  void PushedResumeButton();
  void PushedExitButton();
  void PushedRetryButton();

  void ShowPause();
  // "(2/5)": replays used, counting the one just paid for when `useNow`.
  void DrawNumOfRetryTimes(bool useNow);

  // A paid replay is on its way to the scene change.
  bool isReplaying() const { return isReplaying_; }

 protected:
  // The replay button's handler: one ticket, then the controller's replay after a short wait.
  void OnClickReplay();

  virtual engine::Button* ReplayButton() const = 0;
  virtual bool IsReplayOffered() const = 0;
  virtual bool ShowsRectAd() const { return true; }
  virtual std::string StageTypeText() const = 0;
  // The controller's side of each button.
  virtual void CallPause() = 0;
  virtual void CallResume() = 0;
  virtual void CallExit() = 0;
  virtual void CallRetry() = 0;
  virtual void CallReplay() = 0;

 private:
  engine::Task ReplayAfterDelay();
  void SetPanelInput(bool on);
  void ArrangeForReplay(bool offered);

  bool isReplaying_ = false;
  float fullHeight_ = 0.0f, exitY_ = 0.0f;
  bool measured_ = false;
};
