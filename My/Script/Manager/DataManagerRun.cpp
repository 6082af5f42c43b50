// The run being played: its state, and the chosen stage recorded for the stage flow to show.
#include <utility>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"

void DataManager::ResetData() {
  RunInProgress fresh;
  // The course and stages chosen, the stage scene shown, HOOP-9's type and saved round and the
  // game state outlive a reset: the choice of the run set them.
  fresh.currentCourse = run.currentCourse;
  fresh.stage1Type = run.stage1Type;
  fresh.stage2Type = run.stage2Type;
  fresh.stage3Type = run.stage3Type;
  fresh.stageSceneName = run.stageSceneName;
  fresh.currentHoopsType = run.currentHoopsType;
  fresh.hoopsTmpRound = run.hoopsTmpRound;
  fresh.hoopsTmpScore = run.hoopsTmpScore;
  fresh.hoopsTmpBallLeft = run.hoopsTmpBallLeft;
  fresh.hoopsTmpShots = run.hoopsTmpShots;
  fresh.hoopsTmpGoals = run.hoopsTmpGoals;
  fresh.hoopsTmpSwishes = run.hoopsTmpSwishes;
  fresh.gmstate = run.gmstate;
  run = std::move(fresh);
}

void DataManager::ChangeToScene(const std::string& newScene) {
  const std::string oldScene = stageSceneName.empty() ? "Title" : stageSceneName;
  stageSceneName = newScene;
  if (onStageSceneChosen) onStageSceneChosen(newScene, oldScene);
}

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
      return;
  }
  if (type > 0) SetStageInfoAndMoveScene(false, 0, 0, type);
}

void DataManager::SetHoopsInfoAndMoveScene(int hoopsType) {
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

bool DataManager::IsCourseLocked(int courseNumber) const {
  if (courseNumber < 2) return false;
  if (!dicCourseBestScore.count(std::to_string(courseNumber))) return true;
  const auto before = dicCourseBestScore.find(std::to_string(courseNumber - 1));
  return before == dicCourseBestScore.end() || before->second < 15000;
}

std::string DataManager::CurrentStageTypeString() const {
  const bool jp = AppManager::IsJP();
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
