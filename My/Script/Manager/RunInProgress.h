#pragma once

#include <string>

// The run being played; nothing of it is stored. What the player chose (the course or the custom
// stages, the stage scene shown, HOOP-9's type and its saved round, the game state) outlives the
// start of a new play; the play itself (stage, mode, scores and counts so far) starts from a fresh
// value at every new run (see DataManager::ResetData).
struct RunInProgress {
  // The player data's view of the game in progress.
  enum class GameState { TITLE = 0, INFO = 1, PLAYING = 2, PAUSE = 3, GAMEEND = 4 };

  struct Choice {
    int currentCourse = 0;
    int stage1Type = 0, stage2Type = 0, stage3Type = 0;
    std::string stageSceneName;
    int currentHoopsType = 1;
    int hoopsTmpRound = 0, hoopsTmpScore = 0, hoopsTmpBallLeft = 0, hoopsTmpShots = 0, hoopsTmpGoals = 0,
        hoopsTmpSwishes = 0;
    GameState gmstate = GameState::TITLE;
  };
  struct Play {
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
    int hoopsStartBalls = 0, hoopsBaseScore = 0;
  };

  Choice choice;
  Play play;
};
