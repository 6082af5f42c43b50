#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "My/Script/DataClass/WebRequestData.h"
#include "My/Script/Manager/RankGrades.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"

class LogManager;

// Everything the game remembers about the player (the stored settings, read into typed fields
// and written through at once), and the state of the run being played.
class DataManager : public engine::Component {
 public:
  // The player data's view of the game in progress.
  enum class GameState { TITLE = 0, INFO = 1, PLAYING = 2, PAUSE = 3, GAMEEND = 4 };

  // Shared constant tables.
  static constexpr std::array<int, 4> TimeLimitValues{30, 40, 50, 9999};
  static constexpr std::array<int, 3> BaseScoreValues{100, 200, 300};
  static constexpr std::array<const char*, 6> StageTypeText{"A", "B", "C", "D", "E", "F"};
  static constexpr int MaxRetry = 5;
  static constexpr float RateSwish = 3.0f;
  static constexpr float RateCombo = 0.5f;
  static constexpr const char* HoopTypeName = "HOOP-9";
  static constexpr int HoopsStartBalls = 15;
  static constexpr int HoopsBaseScore = 100;

  static DataManager* Instance();
  LogManager* LogMng = nullptr;

  // ---- Stored settings, as read by LoadData ----
  std::string AppSVURL;
  std::string UserID;
  std::string UserSecret;  // proves UserID to the server; "" for none yet
  int PlayCnt = 0;
  int BannerCount = 0;
  int RectCount = 0;
  int InsteCount = 0;
  int CountAdReward = 0;
  int appearedStageType = 0;
  int WallMaterialFlag = 0;
  float SEVolume = 0.7f;
  float BGMVolume = 0.5f;
  bool AdsRewardOn = true;
  int LastSelectedRankingTabIndex = 0;
  int LastSelectedRanking100orMe = 1;
  int LastSelectedTrainingTabIndex = 0;
  int LastSelectedTimeLimitIndex = 0;
  int LastSelectedBaseScoreIndex = 0;
  int LastSelectedStageTypeIndex = 0;
  int LastCustomStage1Index = 0;
  int LastCustomStage2Index = 0;
  int LastCustomStage3Index = 0;
  bool SwitchOnOffHelp = true;
  bool TutoSwitchOnOff = true;
  bool IsFirstTuto = true;
  int ShownReviewCourseNumber = 0;
  int ShownReviewHoop9Rank = 3;
  bool IsNewMarkEndMultiHoopsMenu = false;
  int numOfTicketFree = 10;
  engine::DateTime dtGiftTime;
  engine::DateTime dtStoreReview;
  std::map<std::string, int> dicCourseBestScore;  // "1" … "4"
  std::map<std::string, int> dicCourseBestRank;   // "1" … "4"
  std::map<std::string, int> dicStageBestScore;   // "c_s"

  // ---- Not stored ----
  bool IsTitleAlreadyShown = false;
  int SelectedMenuIndex = 0;
  // A custom course from the training dialog clears it.
  bool isHelpAndStart = false;
  std::function<void()> CallWallMatChange;

  // ---- The run being played ----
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

  void Awake() override;
  void OnDestroy() override;

  // ---- Store ----
  void LoadData();
  void SaveDataToDisk();
  void SetUserID(const std::string& uid);
  // Writes "UserSecret" and flushes at once: an id whose secret is lost cannot act any more.
  void SetAndSaveUserSecret(const std::string& secret);
  void AddPlayCnt();
  void SetAndSaveSEVolume(float volume);
  void SetAndSaveBGMVolume(float volume);
  void SetAdsReward(bool on);
  void SetAndSaveWallMaterialFlag(int index);
  void SetAndSaveLastSelectedRankingTabIndex(int index);
  void SetAndSaveLastSelectedRanking100orMe(int index);
  void SetAndSaveLastSelectedTrainingTabIndex(int index);
  void SetAndSaveLastSelectedTimeLimitIndex(int index);
  void SetAndSaveLastSelectedBaseScoreIndex(int index);
  void SetAndSaveLastSelectedStageTypeIndex(int index);
  void SetAndSaveLastCustomStage1Index(int index);
  void SetAndSaveLastCustomStage2Index(int index);
  void SetAndSaveLastCustomStage3Index(int index);
  void SetAndSaveSwitchOnOffHelp(bool on);
  void SetAndSaveTutoSwitchOnOff(bool on);
  void SetAndSaveIsFirstTutoOff();
  void SetAndSaveShownReviewCourseNumber(int number);
  void SetAndSaveShownReviewHoop9Rank(int rank);
  void SetAndSaveIsNewMarkEndMultiHoopsMenu(bool on);
  void SetBannerCount(int count);
  void SetRectCount(int count);
  void SetInsteCount(int count);
  void SetRewardCount(int count);
  void CountUpBannerCount();
  void CountUpRectCount();
  void CountUpInterstitialCount();
  void SaveAppearedStageType();
  void SaveDtStoreReviewTime(double hours);
  bool IsStoreReviewDateCheckOK() const;
  // The next time gift opens `minutes` from now; stored and flushed.
  void SaveDtGiftTime(double minutes);
  std::string GetPlayerName() const;
  void CallbackUpdateLBName(const WebRequestData* data);
  static std::string DummyUserName(int uid);
  void InitializeData();

  // ---- Runs ----
  void ResetData();
  void ResetStageSceneName() { stageSceneName.clear(); }
  void SetStageInfoAndMoveScene(bool isTraining, int limitTime, int baseScore, int stageType);
  void SetStageAndMoveScene(int currentStage);
  void SetHoopsInfoAndMoveScene(int hoopsType);
  void ResetHoopsInfoRoundSaveData();
  bool IsCourseLocked(int courseNumber) const;
  std::string CurrentStageTypeString() const;
  static const char* GameStateName(GameState state);

  // ==== Records, rank grades, tickets and the time gift ====
  // (DataManagerRecords.cpp, DataManagerTickets.cpp)
  // Letter colours by grade; a missing grade ("-") is drawn white.
  std::array<glm::vec4, RankGrades::GradeCount> colorRankText = RankGrades::ColorTable();
  // The player's leaderboard position as last fetched: -1 while asking, 0 for none.
  int rankingRank = 0;
  int rankingRankHoops = 0;

  static std::string RankString(int grade);
  int DetermineRank(int totalScore) const;
  int GetCourseBestScore(int course) const;
  int GetCourseBestScore() const { return GetCourseBestScore(currentCourse); }
  void SetCourseBestScore(int score);
  int GetTotalCourseBestScore() const;
  int GetCourseBestRank(int course) const;
  void SetCourseBestRank(int grade);
  void SaveBestCourseScore();
  bool CheckStageBestAndSaveStageScore();
  int GetStageBestScore(int course, int stage) const;
  void GetBestHoopsScore(int type, int& bestScore, int& bestRank) const;
  void SaveBestHoopsScore(int score, int grade);
  int GetBestRankHoopsForBonus() const;
  int GetRankBonusTicketNum() const;
  int GetRankBonusTicketNumHoops(int grade) const;
  void GetRankingRankSetTmp(int course, int stage);
  void GetRankingRankHoopsSetTmp();
  void CallbackGetRankingRank(const WebRequestData* data);
  void CallbackGetRankingRankHoops(const WebRequestData* data);

  void AddTicketFree(int n);
  void UseTicket(int n, int kind);
  bool IsEnoughTickets(int price, bool use, int kind);
  // A ticket-paid replay of the current stage (pause or result): refused at the retry limit,
  // refused without a ticket, else one ticket is spent.
  enum class StageRetryPayment { Paid, AtLimit, NoTicket };
  StageRetryPayment PayForStageRetry();
  std::string GetNumOfTicketsFormattedString(int dif) const;
  // The gift button's text: the minutes and seconds left, or the word for an open gift.
  std::string TimeStringOfGiftTimeLeft(bool& isPassed) const;
  std::string GetGiftOpenDateTimeString() const;
  // The configured gift interval, 30 minutes when the configuration gives none.
  static int GiftIntervalMinutes();
  // ==== end of records, rank grades, tickets and the time gift ====

 private:
  void Migrate(int runCounter);
  void ChangeToScene(const std::string& newScene);
};
