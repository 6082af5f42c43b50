// The run being played: its state, and the chosen stage recorded for the stage flow to show.
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"

void DataManager::ResetData() {
  // Assigning a value-initialised Play replaces the whole struct, so a field added to it later is
  // reset here too.
  run.play = RunInProgress::Play{};
}

void DataManager::ChangeToScene(const std::string& newScene) {
  // Copied before the overwrite because the callback gets both names; an empty old name is
  // reported as "Title".
  const std::string oldScene = stageSceneName.empty() ? "Title" : stageSceneName;
  stageSceneName = newScene;
  if (onStageSceneChosen) onStageSceneChosen(newScene, oldScene);
}

// The settings are stored before ChangeToScene, because its callback runs inside that call and may
// read them. Type 3 gives "Stage3".
void DataManager::SetStageInfoAndMoveScene(bool training, int limitTime, int base, int type) {
  AddPlayCnt();
  isTraining = training;
  limitTimeSec = limitTime;
  baseScore = base;
  stageType = type;
  ChangeToScene("Stage" + std::to_string(type));
}

void DataManager::SetStageAndMoveScene(int currentStage) {
  int type = 0;
  switch (currentStage) {
    case 1:
      type = stage1Type;
      break;
    case 2:
      type = stage2Type;
      break;
    case 3:
      type = stage3Type;
      break;
    default:
      // An unknown stage changes nothing: no play is counted and no scene is chosen.
      return;
  }
  if (type > 0) SetStageInfoAndMoveScene(false, 0, 0, type);
}

void DataManager::SetHoopsInfoAndMoveScene(int hoopsType) {
  // Zero keeps the type chosen before.
  if (hoopsType != 0) currentHoopsType = hoopsType;
  AddPlayCnt();
  isTraining = false;
  limitTimeSec = 0;
  baseScore = 0;
  hoopsStartBalls = HoopsStartBalls;
  hoopsBaseScore = HoopsBaseScore;
  ChangeToScene("Hoops9-1");
}

void DataManager::ResetHoopsInfoRoundSaveData() {
  hoopsTmpRound = hoopsTmpScore = hoopsTmpBallLeft = hoopsTmpShots = hoopsTmpGoals = hoopsTmpSwishes = 0;
}

// Course 3 opens only when it has an entry of its own and the entry for "2" is at least 15000;
// 14999 keeps it locked.
bool DataManager::IsCourseLocked(int courseNumber) const {
  if (courseNumber < 2) return false;
  if (!dicCourseBestScore.count(std::to_string(courseNumber))) return true;
  const auto before = dicCourseBestScore.find(std::to_string(courseNumber - 1));
  return before == dicCourseBestScore.end() || before->second < 15000;
}

std::string DataManager::CurrentStageTypeString() const {
  const bool jp = AppManager::IsJP();
  // Types count from 1, so type 2 reads entry 1; outside 1 to 6 the label ends after the space.
  const char* letter = stageType >= 1 && stageType <= 6 ? StageTypeText[stageType - 1] : "";
  return std::string(jp ? "タイプ" : "type") + " " + letter;
}

const char* DataManager::GameStateName(GameState state) {
  switch (state) {
    case GameState::TITLE:
      return "TITLE";
    case GameState::INFO:
      return "INFO";
    case GameState::PLAYING:
      return "PLAYING";
    case GameState::PAUSE:
      return "PAUSE";
    case GameState::GAMEEND:
      return "GAMEEND";
  }
  return "?";
}
