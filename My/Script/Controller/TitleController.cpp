#include "My/Script/Controller/TitleController.h"

#include "My/Scenes/CourseTable.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Text.h"

void TitleController::AwakeController() {
  AppManager::currentGamePhase = GamePhase::Title;
  engine::Time::SetTimeScale(1.0);
  if (DataManager* data = DataManager::Instance()) {
    data->ResetData();
    data->ResetStageSceneName();
  }
  if (textRank) textRank->text = "---";
  if (textRankHoops) textRankHoops->text = "---";
  if (textVersion) {
    const engine::PlatformServices* platform = engine::PlatformServices::Current();
    textVersion->text = "ver. " + (platform ? platform->device.appVersion() : std::string("?"));
  }
}

void TitleController::EndFadeIn() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGMTitle();
  if (AppManager* app = AppManager::Instance()) app->LoadWebConfig();
  if (DataManager* data = DataManager::Instance()) data->IsTitleAlreadyShown = true;
}

void TitleController::OnClickPlay(int menuIndex) {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->SelectedMenuIndex = menuIndex;
  if (AppManager* app = AppManager::Instance()) app->LoadWebConfig();
  if (menuIndex != 0) {
    data->ResetHoopsInfoRoundSaveData();
    data->SetHoopsInfoAndMoveScene(1);
    return;
  }
  // Until the course list opens here, play starts the first course.
  const CourseData& course = Courses[0];
  data->currentCourse = course.course;
  data->stage1Type = course.stageTypes[0];
  data->stage2Type = course.stageTypes[1];
  data->stage3Type = course.stageTypes[2];
  data->SetStageAndMoveScene(1);
}
