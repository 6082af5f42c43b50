// The run being played: its state, and the step that turns a chosen stage into a scene change.
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"

// Clears the results and settings of a run but leaves currentCourse, the three stage types,
// stageSceneName, currentHoopsType and the hoopsTmp fields alone. Those have to survive a restart
// or be cleared by their own methods.
void DataManager::ResetData() {
  stage = 1;
  score1 = score2 = score3 = 0;
  totalScore = 0;
  rankNow = 0;
  isBestScore = false;
  numOfShot = numOfGoal = numOfSwish = numOfMaxCombo = 0;
  isStageCompleted = false;
  isTraining = false;
  stageType = 0;
  isCustomCourse = false;
  numOfRetry = 0;
  isEndCourse = false;
  limitTimeSec = 0;
  baseScore = 0;
  hoopsStartBalls = 0;
  hoopsBaseScore = 0;
}

void DataManager::ChangeToScene(const std::string& newScene) {
  // The old name has to be read before stageSceneName is overwritten. An empty name, as after
  // ResetStageSceneName, means the move starts from the title.
  const std::string oldScene = stageSceneName.empty() ? "Title" : stageSceneName;
  stageSceneName = newScene;
  if (AppManager* app = AppManager::Instance()) app->MoveScene(newScene, oldScene, true, nullptr, 0.0f);
}

// The fields are filled in before the scene change starts, so the new scene can rely on them. The
// scene name comes from the type: 3 gives "Stage3".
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
  // A type of 0 means no stage was chosen, and nothing happens, not even a play count. Course
  // stages pass 0 for time limit and base score; the play log takes their base from
  // BaseScoreValues instead.
  if (type > 0) SetStageInfoAndMoveScene(false, 0, 0, type);
}

void DataManager::SetHoopsInfoAndMoveScene(int hoopsType) {
  // Passing 0 keeps the type played last, which suits a replay.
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
  // Course 1 has no predecessor and is always open. Each later course needs its own map entry and
  // a best of at least 15000 on the one before: 14999 on course 2 keeps course 3 locked, 15000
  // opens it. An unplayed course holds a negative or missing best and so locks the next.
  if (courseNumber < 2) return false;
  if (!dicCourseBestScore.count(std::to_string(courseNumber))) return true;
  const auto before = dicCourseBestScore.find(std::to_string(courseNumber - 1));
  return before == dicCourseBestScore.end() || before->second < 15000;
}

std::string DataManager::CurrentStageTypeString() const {
  const bool jp = AppManager::IsJP();
  // Types count from 1 and the table from 0, so type 2 reads index 1 and gives "B". Anything
  // outside 1 to 6 gives no letter instead of reading past the table.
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
  // Reached only by a value cast from outside the enumerators.
  return "?";
}
