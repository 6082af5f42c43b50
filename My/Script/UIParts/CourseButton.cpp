/*
 * Shows one course's state and starts the course. SetScoreAndLock comes first: it keeps the dialog
 * link and reads score and lock from DataManager. OnClick then writes the course and its three
 * stages there before the scene moves, while a tap on a locked course ends in Shake.
 */
#include "My/Script/UIParts/CourseButton.h"

#include <cmath>

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/BestScoreText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void CourseButton::SetScoreAndLock(const CourseSelectLink& dialog) {
  dialogCtrl = dialog;
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  ShowBestScore(data->GetCourseBestScore(courseNumber), textBestScore, textBestRank,
                [data](int best) { return data->DetermineRank(best); });
  locked_ = data->IsCourseLocked(courseNumber);
  if (objImageLocked) objImageLocked->SetActive(locked_);
  if (objDetails) objDetails->SetActive(!locked_);
  if (buttonThis) buttonThis->interactable = !locked_;
}

void CourseButton::OnClickLocked() {
  // The player learns the course is locked, rather than that the game did not hear the tap.
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::Error);
  // A second shake at the same time would take the shifted position for its home and leave the row
  // out of place.
  if (!shaking_) StartCoroutine(Shake());
}

engine::Task CourseButton::Shake() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) co_return;
  shaking_ = true;
  const float home = rect->anchoredPosition.x;
  for (double t = 0.0; t < ShakeSeconds; t += engine::Time::unscaledDeltaTime()) {
    const double k = t / ShakeSeconds;
    // The swing fades from 22 units to 0 over three and a half sine waves. At 0.1 s k is 0.25, the
    // reach 16.5 and the sine about -0.71, so the row stands about 11.7 left of home.
    rect->anchoredPosition.x = home + static_cast<float>(22.0 * (1.0 - k) * std::sin(k * 7.0 * 3.14159265));
    co_await engine::NextFrame{};
  }
  rect->anchoredPosition.x = home;
  shaking_ = false;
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
