#pragma once

#include <string>

#include "My/Script/Controller/CourseGameLink.h"
#include "My/Script/Controller/PausePanel.h"

// The pause panel of a course or training stage: from stage 2 of a course on, the current stage
// again for one ticket; the training label; the tutorial told when the pause ends.
class Pause : public PausePanel {
 public:
  static constexpr double RetryThisStageDelaySeconds = ReplayDelaySeconds;

  // Set in the scene.
  CourseGameLink gameCtrl;
  engine::Ref<engine::GameObject> objTrainingMode;
  engine::Ref<engine::Button> buttonRetryThisStage;
  TutorialLink tutorialCtrl;

  void Start() override;

  void OnClickRetryThisStage() { OnClickReplay(); }
  bool isRetryingThisStage() const { return isReplaying(); }

 protected:
  engine::Button* ReplayButton() const override;
  bool IsReplayOffered() const override;
  bool ShowsRectAd() const override;
  std::string StageTypeText() const override;
  void CallPause() override;
  void CallResume() override;
  void CallExit() override;
  void CallRetry() override;
  void CallReplay() override;
};
