#include "My/Script/UIParts/CourseButton.h"

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/BestScoreText.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void CourseButton::SetScoreAndLock(const CourseSelectLink& dialog) {
  dialogCtrl = dialog;
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  ShowBestScore(data->GetCourseBestScore(courseNumber), textBestScore, textBestRank,
                [data](int best) { return data->DetermineRank(best); });
  const bool locked = data->IsCourseLocked(courseNumber);
  if (objImageLocked) objImageLocked->SetActive(locked);
  if (buttonThis) buttonThis->interactable = !locked;
}

void CourseButton::OnClick() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonOn);
  data->stage1Type = stage1Type;
  data->stage2Type = stage2Type;
  data->stage3Type = stage3Type;
  data->currentCourse = courseNumber;
  if (dialogCtrl.HideDialogAndStart) dialogCtrl.HideDialogAndStart();
  data->SetStageAndMoveScene(1);
  if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBGMTitle();
}
