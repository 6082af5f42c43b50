#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "My/Script/DataClass/WebRequestData.h"
#include "My/Script/Manager/RankGrades.h"
#include "My/Script/Manager/RunInProgress.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"

class LogManager;

// Everything the game remembers about the player (the stored settings, read into typed fields
// and written through at once), and beside it the run being played (RunInProgress).
class DataManager : public engine::Component {
 public:
  using GameState = RunInProgress::GameState;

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
  // Where a chosen stage's scene goes (new scene, the one left): the stage flow fills it. Without
  // it a chosen stage is only recorded.
  std::function<void(const std::string& newScene, const std::string& oldScene)> onStageSceneChosen;

  // ---- The run being played: a value of its own (RunInProgress), read and written under the
  // same names as the stored fields above ----
  RunInProgress run;
  int& currentCourse = run.choice.currentCourse;
  int& stage1Type = run.choice.stage1Type;
  int& stage2Type = run.choice.stage2Type;
  int& stage3Type = run.choice.stage3Type;
  int& stage = run.play.stage;
  int& stageType = run.play.stageType;
  bool& isTraining = run.play.isTraining;
  bool& isCustomCourse = run.play.isCustomCourse;
  int& limitTimeSec = run.play.limitTimeSec;
  int& baseScore = run.play.baseScore;
  int& score1 = run.play.score1;
  int& score2 = run.play.score2;
  int& score3 = run.play.score3;
  int& totalScore = run.play.totalScore;
  int& rankNow = run.play.rankNow;
  bool& isBestScore = run.play.isBestScore;
  int& numOfShot = run.play.numOfShot;
  int& numOfGoal = run.play.numOfGoal;
  int& numOfSwish = run.play.numOfSwish;
  int& numOfMaxCombo = run.play.numOfMaxCombo;
  bool& isStageCompleted = run.play.isStageCompleted;
  int& numOfRetry = run.play.numOfRetry;
  bool& isEndCourse = run.play.isEndCourse;
  std::string& stageSceneName = run.choice.stageSceneName;
  int& currentHoopsType = run.choice.currentHoopsType;
  int& hoopsStartBalls = run.play.hoopsStartBalls;
  int& hoopsBaseScore = run.play.hoopsBaseScore;
  int& hoopsTmpRound = run.choice.hoopsTmpRound;
  int& hoopsTmpScore = run.choice.hoopsTmpScore;
  int& hoopsTmpBallLeft = run.choice.hoopsTmpBallLeft;
  int& hoopsTmpShots = run.choice.hoopsTmpShots;
  int& hoopsTmpGoals = run.choice.hoopsTmpGoals;
  int& hoopsTmpSwishes = run.choice.hoopsTmpSwishes;
  GameState& gmstate = run.choice.gmstate;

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
