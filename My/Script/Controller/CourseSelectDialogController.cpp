/*
 * Fills the course selection dialog and starts HOOP-9 from it. The base class calls Draw when the
 * dialog shows; Draw reads the bests from DataManager and picks one of two content groups by the
 * selected menu index. Choosing HOOP-9 closes the dialog without a fade, since the scene change
 * follows at once, while the close button takes the fading way out.
 */
#include "My/Script/Controller/CourseSelectDialogController.h"

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/BestScoreText.h"
#include "My/Script/UIParts/CourseButton.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Text.h"

namespace {
// Object and alpha are set together, so a group left transparent or inactive earlier comes back
// fully visible.
void ShowGroup(const engine::Ref<engine::CanvasGroup>& group, bool show) {
  if (!group) return;
  group->gameObject().SetActive(show);
  group->alpha = show ? 1.0f : 0.0f;
}
}  // namespace

void CourseSelectDialogController::ShowBest(int best, const engine::Ref<engine::Text>& score,
                                            const engine::Ref<engine::Text>& rank,
                                            const std::function<int(int)>& gradeOf) {
  ShowBestScore(best, score, rank, gradeOf);
}

// Without a DataManager this reads as false, which means the courses panel.
bool CourseSelectDialogController::isHoopsPanel() const {
  const DataManager* data = DataManager::Instance();
  return data && data->SelectedMenuIndex != 0;
}

void CourseSelectDialogController::Draw() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  for (const engine::Ref<CourseButton>& button : courseButtons)
    if (button) button->SetScoreAndLock(LinkCourseSelect(*this));
  const int total = data->GetTotalCourseBestScore();
  if (textTotalScore) textTotalScore->text = total == 0 ? "---" : engine::FormatNumber("#,0", total);

  // The best starts at -1, the value ShowBest draws as "---", so 0 still counts as a finished
  // score.
  int hoopsBest = -1, hoopsRank = 0;
  data->GetBestHoopsScore(1, hoopsBest, hoopsRank);
  // The rank arrives together with the score, so the grading function ignores its argument and
  // hands that rank back.
  ShowBest(hoopsBest, textBestScoreHoop9, textRankHoop9, [hoopsRank](int) { return hoopsRank; });

  const bool hoops = isHoopsPanel();
  ShowGroup(canvGpContentCourses, !hoops);
  ShowGroup(canvGpContentMultiHoops, hoops);
  if (textHeading)
    textHeading->text = hoops ? std::string(DataManager::HoopTypeName)
                              : (AppManager::IsJP() ? "コース選択" : "SELECT COURSE");
}

void CourseSelectDialogController::OnClickClose() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonBack);
  HideDialog();
}

void CourseSelectDialogController::OnClickHoop9() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonOn);
  data->SetAndSaveIsNewMarkEndMultiHoopsMenu(true);
  HideDialogAndStart();
  // Old round data is cleared before the new game is set up and its scene requested.
  data->ResetHoopsInfoRoundSaveData();
  data->SetHoopsInfoAndMoveScene(1);
  if (SoundManager* sound = SoundManager::Instance()) sound->FadeOutBGMTitle();
}

void CourseSelectDialogController::HideDialogAndStart() {
  HideDialogNoFadeOut();
  if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}
