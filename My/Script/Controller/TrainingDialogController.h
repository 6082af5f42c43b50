#pragma once

#include <vector>

#include "My/Script/Controller/DialogBaseController.h"

namespace engine {
class GameObject;
}
class SegmentController;
class TabButton;

// "DialogTraining": one stage with a chosen time limit, base score and type (tab 0), or a custom
// course of three chosen types (tab 1). Every choice is remembered for the next visit.
class TrainingDialogController : public DialogBaseController {
 public:
  std::vector<engine::Ref<TabButton>> tabButtons;
  engine::Ref<engine::GameObject> objContentStage;
  engine::Ref<engine::GameObject> objContentCourse;
  engine::Ref<SegmentController> segTimeLimit;
  engine::Ref<SegmentController> segBaseScore;
  engine::Ref<SegmentController> segType;
  engine::Ref<SegmentController> segCustomStage1;
  engine::Ref<SegmentController> segCustomStage2;
  engine::Ref<SegmentController> segCustomStage3;
  bool isShown = false;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;

  void OnTabSelected(int tabIndex);
  void OnSelectTimeLimit(int index);
  void OnSelectBaseScore(int index);
  void OnSelectStageType(int index);
  void OnSelectCustomStage1(int index);
  void OnSelectCustomStage2(int index);
  void OnSelectCustomStage3(int index);
  void OnClickStartStage();
  void OnClickStartCourse();
  void OnClickClose();
  void HideDialogAndStart();
  // Only the stage types met in course mode can be chosen; type A always.
  void SetTypeButtonsInteractable(SegmentController& seg);
};
