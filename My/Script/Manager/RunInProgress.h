#pragma once

#include <string>

// The run being played: the course or training chosen, the stage and its scene, the scores and
// counts so far, and HOOP-9's saved round. Nothing of it is stored; a new run starts from a fresh
// value (see DataManager::ResetData), keeping what the choice of the run has set.
struct RunInProgress {
  // The player data's view of the game in progress.
  enum class GameState { TITLE = 0, INFO = 1, PLAYING = 2, PAUSE = 3, GAMEEND = 4 };

  int currentCourse = 0;
  int stage1Type = 0, stage2Type = 0, stage3Type = 0;
  int stage = 1;
  int stageType = 0;
  bool isTraining = false;
  bool isCustomCourse = false;
  int limitTimeSec = 0;
  int baseScore = 0;
  int score1 = 0, score2 = 0, score3 = 0;
  int totalScore = 0;
  int rankNow = 0;
  bool isBestScore = false;
  int numOfShot = 0, numOfGoal = 0, numOfSwish = 0;
  int numOfMaxCombo = 0;
  bool isStageCompleted = false;
  int numOfRetry = 0;
  bool isEndCourse = false;
  std::string stageSceneName;
  int currentHoopsType = 1;
  int hoopsStartBalls = 0, hoopsBaseScore = 0;
  int hoopsTmpRound = 0, hoopsTmpScore = 0, hoopsTmpBallLeft = 0, hoopsTmpShots = 0, hoopsTmpGoals = 0,
      hoopsTmpSwishes = 0;
  GameState gmstate = GameState::TITLE;
};
