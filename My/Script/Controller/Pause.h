#pragma once

#include "My/Script/Controller/CourseGameLink.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine
class TicketButtonArea;

// The pause panel of a course or training stage: resume, back to the title, the course again,
// and from stage 2 on the current stage again for one ticket. The game stands still (time scale
// 0) while it is open, so everything of its own runs on real time.
class Pause : public engine::Component {
 public:
  static constexpr double RetryThisStageDelaySeconds = 0.2;

  // Set in the scene. The panel's canvas group carries its Animator ("Idol", "Show", "Hide").
  CourseGameLink gameCtrl;
  engine::Ref<engine::CanvasGroup> canvGp;
  engine::Ref<engine::GameObject> objButtonPause;
  engine::Ref<engine::GameObject> objButtonRetry;
  engine::Ref<engine::GameObject> objTrainingMode;
  engine::Ref<engine::Text> textStageType;
  engine::Ref<engine::Button> buttonRetryThisStage;
  engine::Ref<engine::Text> textRetryNumOfTimes;
  engine::Ref<TicketButtonArea> ticketButtonArea;
  TutorialLink tutorialCtrl;

  void Start() override;

  // Buttons.
  void PushedPauseButton();
  void PushedResumeButton();
  void PushedExitButton();
  void PushedRetryButton();
  void OnClickRetryThisStage();

  void ShowPause();
  // "(2/5)": replays used, counting the one just paid for when `useNow`.
  void DrawNumOfRetryTimes(bool useNow);

  // A paid replay is on its way to the scene change.
  bool isRetryingThisStage() const { return isRetryingThisStage_; }

 private:
  engine::Task RetryThisStageAfterDelay();
  void SetPanelInput(bool on);

  bool isRetryingThisStage_ = false;
};
