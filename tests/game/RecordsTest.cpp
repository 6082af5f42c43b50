/*
 * Checks the player's records in the data manager: grades, bests, bonus tickets, the ticket wallet
 * and the gift timer. Most tests load a data manager on a fresh store, set its public fields as a
 * finished game would, call the saving method and then look at both the manager and the stored
 * keys. Where it matters that a value lasts, Restart writes the store, destroys the manager and
 * loads a new one from disk. A best of -1 means there is none yet, and course 0 or HOOP-9 type 0
 * means that no record is kept.
 */
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/RankGrades.h"
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "RecordsFixture.h"

namespace K = StoredKeys;

// The scores sit on both sides of the bounds. 2999 and 3000, for example, separate "F" from "E" on
// a course and "C" from "B" in HOOP-9, which has lower bounds for the same letters. A score of -1,
// meaning no record, still gets the lowest grade.
TEST(RankGrades, BoundsBelongToTheGradeTheyStart) {
  struct Case {
    int score;
    const char* course;
    const char* hoops;
  };
  const Case cases[] = {
      {-1, "F", "F"},        {0, "F", "F"},          {299, "F", "F"},
      {300, "F", "E"},       {2999, "F", "C"},       {3000, "E", "B"},
      {5000, "D", "B"},      {9999, "D", "A"},       {10000, "C", "S"},
      {15000, "B", "S"},     {99999, "S", "SS"},     {100000, "SS", "SSS"},
      {299999, "SS", "SSS"}, {300000, "SSS", "SSS"}, {2000000000, "SSS", "SSS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RankGrades::Letter(RankGrades::CourseGrade(c.score)), c.course) << c.score;
    EXPECT_EQ(RankGrades::Letter(RankGrades::HoopsGrade(c.score)), c.hoops) << c.score;
  }
  // Grades run from 0 for "F" to 8 for "SSS". A number outside that range gives an empty text and
  // is not pulled to the nearest grade.
  EXPECT_EQ(DataManager::RankString(9), "");
  EXPECT_EQ(DataManager::RankString(-1), "");
  EXPECT_EQ(DataManager::RankString(0), "F");
  EXPECT_EQ(DataManager::RankString(8), "SSS");
}

TEST(RankGrades, ColoursRiseFromDullToBright) {
  // The panels are dark blue: every letter must stand out, and the top grade more than the bottom.
  auto luminance = [](glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  for (int g = 0; g < RankGrades::GradeCount; ++g) EXPECT_GT(luminance(RankGrades::Color(g)), 0.4f) << g;
  EXPECT_GT(luminance(RankGrades::Color(8)), luminance(RankGrades::Color(0)) + 0.3f);
  const glm::vec4 grey = RankGrades::Color(0);
  EXPECT_LT(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), 0.1f);  // no hue
  // A grade that does not exist is drawn in plain white.
  EXPECT_EQ(RankGrades::Color(-1), glm::vec4(1.0f));
}

// Each grade stands for a total of tickets, and a new best pays what its total adds to the one
// already reached. "C" stands for 1 and "A" for 6, so going from "C" to "A" pays 6 - 1 = 5. A
// grade at or below the best pays nothing, never a negative number.
TEST_F(RecordsTest, CourseRankBonusPaysTheLevelDifferenceOnce) {
  DataManager& d = Load();
  d.currentCourse = 2;
  struct Case {
    int previous, reached, tickets;
  };
  const Case cases[] = {
      {0, 3, 1},   // first "C"
      {3, 5, 5},   // "C" to "A"
      {0, 8, 25},  // first "SSS"
      {0, 2, 0},   // "F" to "D"
      {3, 4, 2},   // "C" to "B"
      {3, 3, 0},   // "C" again
      {5, 4, 0},   // below the best
  };
  for (const Case& c : cases) {
    // Written straight into the map, so each case starts from its own previous best without saving
    // anything.
    d.dicCourseBestRank["2"] = c.previous;
    d.rankNow = c.reached;
    EXPECT_EQ(d.GetRankBonusTicketNum(), c.tickets) << c.previous << " -> " << c.reached;
  }
}

// The grade already paid for is kept apart from the best score and its rank. If the reset cleared
// it as well, a player could reset and collect the same tickets again.
TEST_F(RecordsTest, HoopsBonusGradeSurvivesTheDataReset) {
  DataManager& d = Load();
  d.currentHoopsType = 1;
  EXPECT_EQ(d.GetRankBonusTicketNumHoops(5), 6);
  d.SaveBestHoopsScore(6500, 5);
  EXPECT_EQ(d.GetBestRankHoopsForBonus(), 5);
  d.InitializeData();
  int best = 0, rank = 0;
  d.GetBestHoopsScore(1, best, rank);
  EXPECT_EQ(best, -1);
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(d.GetRankBonusTicketNumHoops(5), 0);  // "A" was paid before the reset
  // "S" stands for 10 tickets in all, and the 6 for "A" are already paid.
  EXPECT_EQ(d.GetRankBonusTicketNumHoops(6), 4);
}

TEST_F(RecordsTest, HoopsBestsRiseOnlyUpwards) {
  DataManager& d = Load();
  d.currentHoopsType = 1;
  int best = 0, rank = 0;
  d.SaveBestHoopsScore(0, 0);  // a first game of 0 points leaves no best
  EXPECT_FALSE(prefs().HasKey(K::HoopsBest(1)));
  d.GetBestHoopsScore(1, best, rank);
  EXPECT_EQ(best, -1);

  d.SaveBestHoopsScore(3200, 4);
  // A lower score must leave both the best and its grade alone.
  d.SaveBestHoopsScore(1000, 2);
  d.GetBestHoopsScore(1, best, rank);
  EXPECT_EQ(best, 3200);
  EXPECT_EQ(rank, 4);
  EXPECT_EQ(d.GetBestRankHoopsForBonus(), 4);

  d.currentHoopsType = 0;  // no HOOP-9 type: nothing is touched
  d.SaveBestHoopsScore(90000, 7);
  d.GetBestHoopsScore(1, best, rank);
  EXPECT_EQ(best, 3200);

  // The bests were flushed: a later start reads them.
  d.currentHoopsType = 1;
  // Restart destroys the old manager, so d must not be used from here on.
  DataManager& again = Restart();
  again.GetBestHoopsScore(1, best, rank);
  EXPECT_EQ(best, 3200);
  EXPECT_EQ(rank, 4);
}

TEST_F(RecordsTest, CourseBestsAndTheirTotal) {
  // Stored before Load, which reads the bests. Course 2 is left out on purpose: its -1 must not be
  // taken off the total, which has to be exactly 12000 + 40000.
  prefs().SetInt(K::CourseBest(1), 12000);
  prefs().SetInt(K::CourseBest(3), 40000);
  DataManager& d = Load();
  EXPECT_EQ(d.GetTotalCourseBestScore(), 52000);
  EXPECT_EQ(d.GetCourseBestScore(2), -1);
  // A course that does not exist reads like one never played: best -1, grade 0.
  EXPECT_EQ(d.GetCourseBestScore(9), -1);
  EXPECT_EQ(d.GetCourseBestRank(9), 0);

  // Custom courses and training (course 0) keep no course records.
  d.currentCourse = 0;
  d.SetCourseBestScore(99999);
  d.SetCourseBestRank(8);
  d.SaveBestCourseScore();
  EXPECT_EQ(d.GetTotalCourseBestScore(), 52000);
  EXPECT_FALSE(prefs().HasKey(K::CourseBestRank(0)));
  EXPECT_FALSE(prefs().HasKey(K::CourseBest(0)));

  d.currentCourse = 2;
  // The three stage scores are stored next to their sum, 8000, which also raises the total from
  // 52000 to 60000.
  d.score1 = 1500, d.score2 = 2500, d.score3 = 4000;
  d.SetCourseBestScore(8000);
  d.SetCourseBestRank(2);
  d.SaveBestCourseScore();
  EXPECT_EQ(d.GetCourseBestScore(), 8000);
  EXPECT_EQ(d.GetTotalCourseBestScore(), 60000);
  EXPECT_EQ(prefs().GetInt(K::CourseBest(2)), 8000);
  EXPECT_EQ(prefs().GetInt(K::CourseBestDetails(2, 1)), 1500);
  EXPECT_EQ(prefs().GetInt(K::CourseBestDetails(2, 2)), 2500);
  EXPECT_EQ(prefs().GetInt(K::CourseBestDetails(2, 3)), 4000);
  EXPECT_EQ(prefs().GetInt(K::CourseBestRank(2)), 2);

  // A stored -1 is no score either: three of them make a total of 0, not -3.
  prefs().SetInt(K::CourseBest(1), -1);
  prefs().SetInt(K::CourseBest(2), -1);
  prefs().SetInt(K::CourseBest(3), -1);
  EXPECT_EQ(Restart().GetTotalCourseBestScore(), 0);
}

// The stage number decides which of score1 to score3 is compared, and only a strictly higher score
// replaces the stored one.
TEST_F(RecordsTest, StageBestNeedsAHigherScore) {
  DataManager& d = Load();
  d.currentCourse = 3;
  d.stage = 2;
  d.score1 = 9999;  // another stage's score must not count
  d.score2 = 1200;
  EXPECT_TRUE(d.CheckStageBestAndSaveStageScore());
  EXPECT_EQ(d.GetStageBestScore(3, 2), 1200);
  EXPECT_FALSE(d.CheckStageBestAndSaveStageScore());  // equal is no new best
  d.score2 = 1199;
  EXPECT_FALSE(d.CheckStageBestAndSaveStageScore());
  EXPECT_EQ(d.GetStageBestScore(3, 2), 1200);

  d.stage = 3;
  // The best starts at -1, so 0 is higher. This differs from HOOP-9, where a first game of 0
  // points leaves no best.
  d.score3 = 0;  // a first stage 3 of 0 points is still a best over none
  EXPECT_TRUE(d.CheckStageBestAndSaveStageScore());
  EXPECT_EQ(d.GetStageBestScore(3, 3), 0);
  EXPECT_EQ(d.GetStageBestScore(3, 1), -1);

  d.currentCourse = 0;
  d.score3 = 50000;
  EXPECT_FALSE(d.CheckStageBestAndSaveStageScore());
  EXPECT_FALSE(prefs().HasKey(K::StageBest(0, 3)));
}

// With use set, an affordable price is taken off at once; without it the call only asks and the
// count stays. A price that cannot be met takes nothing, and a price of 0 is met without any
// change.
TEST_F(RecordsTest, TicketWallet) {
  DataManager& d = Load();
  struct Case {
    int held, price;
    bool use, enough;
    int after;
  };
  for (const Case& c : {Case{1, 1, true, true, 0}, Case{0, 1, true, false, 0}, Case{3, 2, false, true, 3},
                        Case{1, 2, true, false, 1}, Case{5, 0, true, true, 5}}) {
    d.numOfTicketFree = c.held;
    EXPECT_EQ(d.IsEnoughTickets(c.price, c.use, 0), c.enough) << c.held << " for " << c.price;
    EXPECT_EQ(d.numOfTicketFree, c.after);
  }
  d.numOfTicketFree = 1234;
  // A negative amount is ignored, so this call cannot be used to take tickets away.
  d.AddTicketFree(-3);
  EXPECT_EQ(d.numOfTicketFree, 1234);
  d.AddTicketFree(5);
  EXPECT_EQ(d.GetNumOfTicketsFormattedString(0), "1239");  // no thousands separator
  // The argument shifts only the number shown; the wallet still holds 1239.
  EXPECT_EQ(d.GetNumOfTicketsFormattedString(-1), "1238");
  // Only the first argument comes off the count: 1239 - 2 = 1237.
  d.UseTicket(2, 3);
  // Every change is stored and flushed at once.
  EXPECT_EQ(Restart().numOfTicketFree, 1237);
}

TEST_F(RecordsTest, GiftTimerTexts) {
  DataManager& d = Load();
  // Starts with the opposite of the expected answer, so the test notices if the call leaves it
  // unwritten. The same is done with false further down.
  bool passed = true;
  d.SaveDtGiftTime(90);
  EXPECT_EQ(d.TimeStringOfGiftTimeLeft(passed), "30:00");  // whole hours are not shown
  EXPECT_FALSE(passed);

  // Part seconds are cut off, not rounded: 65.5 s reads as 01:05.
  d.dtGiftTime = Now().AddSeconds(65.5);
  EXPECT_EQ(d.TimeStringOfGiftTimeLeft(passed), "01:05");
  // A single tick before the time already reads 00:00, yet the gift is not open; it opens when the
  // time itself is reached.
  d.dtGiftTime = {Now().ticks + 1};
  EXPECT_EQ(d.TimeStringOfGiftTimeLeft(passed), "00:00");
  EXPECT_FALSE(passed);
  d.dtGiftTime = Now();
  EXPECT_EQ(d.TimeStringOfGiftTimeLeft(passed), "gift");
  EXPECT_TRUE(passed);
  platform->device.SetLanguage(engine::SystemLanguage::Japanese);
  d.dtGiftTime = Now().AddSeconds(-3600);
  passed = false;
  EXPECT_EQ(d.TimeStringOfGiftTimeLeft(passed), "プレゼント");
  EXPECT_TRUE(passed);

  // The Japanese text pads hours, minutes and seconds to two digits and leaves out the year. The
  // English one puts the month first, leaves month, day and hour unpadded and uses a 12-hour
  // clock, so 23:59 becomes 11:59:00 PM.
  d.dtGiftTime = engine::DateTime::FromCivil(2026, 12, 18, 9, 5, 7);
  EXPECT_EQ(d.GetGiftOpenDateTimeString(), "12月18日 09時05分07秒 までお待ちください。");
  platform->device.SetLanguage(engine::SystemLanguage::English);
  EXPECT_EQ(d.GetGiftOpenDateTimeString(), "Please wait until 12/18/2026 9:05:07 AM.");
  d.dtGiftTime = engine::DateTime::FromCivil(2027, 1, 2, 23, 59, 0);
  EXPECT_EQ(d.GetGiftOpenDateTimeString(), "Please wait until 1/2/2027 11:59:00 PM.");
}

// Walks through the stages of a start: no app manager, a configuration not loaded yet, a loaded
// one, and one with a useless value. Each of them except the loaded one falls back to 30 minutes.
TEST_F(RecordsTest, GiftIntervalComesFromTheConfiguration) {
  Load();
  EXPECT_EQ(DataManager::GiftIntervalMinutes(), 30);  // no configuration at all
  engine.scenes().Register("App", [](engine::Scene& s) {
    auto& o = s.CreateObject("AppManager");
    o.AddComponent<WebRequestManager>();
    o.AddComponent<WebConfig>();
    o.AddComponent<AppManager>();
  });
  engine.scenes().LoadScene("App");
  WebConfig& config = *AppManager::Instance()->WebConfig();
  EXPECT_EQ(DataManager::GiftIntervalMinutes(), 30);  // configuration not loaded yet
  config.webConfigData.emplace();
  // Both numbers are the same, so the result does not depend on which of them is read.
  config.webConfigData->rewardGiftTimeMin = {90, 90};
  EXPECT_EQ(DataManager::GiftIntervalMinutes(), 90);
  // An interval of 0 would open a new gift at once, so it counts as not configured.
  config.webConfigData->rewardGiftTimeMin = {0, 0};
  EXPECT_EQ(DataManager::GiftIntervalMinutes(), 30);
}
