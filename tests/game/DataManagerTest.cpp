/*
 * Checks how the data manager fills itself from stored values when it starts, what it writes back,
 * and the answers it derives from them. Tests of loading put their values into the preferences
 * first and create the manager afterwards, since it reads them on the way up. StartPlatform opens
 * the stores again from the test folder, so what is read after it has been on disk. The manager
 * outlives its scene and a second one removes itself, so a test that needs a fresh load must
 * destroy the old object and step a frame first.
 */
#include "GameFixture.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/StoredKeys.h"

namespace {
class DataManagerTest : public GameTest {
 protected:
  DataManager& Load() { return LoadDataManager(); }
  // Looked up through the platform on each call, because StartPlatform puts up a new one; don't
  // keep the reference across a restart.
  engine::PrefsStore& prefs() { return platform->prefs; }
};
}  // namespace

TEST_F(DataManagerTest, FirstStartOnACleanFolder) {
  DataManager& d = Load();
  EXPECT_EQ(d.numOfTicketFree, 10);
  EXPECT_FLOAT_EQ(d.SEVolume, 0.7f);
  EXPECT_FLOAT_EQ(d.BGMVolume, 0.5f);
  EXPECT_TRUE(d.IsNewMarkEndMultiHoopsMenu);  // never played: counts as having seen HOOP-9
  const engine::DateTime start = engine::DateTime::FromCivil(2026, 12, 18, 9, 0, 0);
  EXPECT_EQ(d.dtGiftTime, start.AddSeconds(5 * 60));
  EXPECT_EQ(d.dtStoreReview, start.AddSeconds(30 * 60));
  // -1 means no score yet, which keeps an unplayed course apart from one with a best of 0.
  EXPECT_EQ(d.dicCourseBestScore.at("1"), -1);
  EXPECT_EQ(d.dicStageBestScore.at("4_3"), -1);
  // With no older store the migration flag is not written at all.
  EXPECT_FALSE(prefs().HasKey(StoredKeys::IsMigratedVer3));

  // Gift and review times were stored and flushed: a new start reads them from disk.
  StartPlatform();
  EXPECT_EQ(prefs().GetLong(StoredKeys::DtGiftTime), start.AddSeconds(300).ticks);
  EXPECT_EQ(prefs().GetLong(StoredKeys::DtStoreReview), start.AddSeconds(1800).ticks);
}

TEST_F(DataManagerTest, MigrationOfTheOlderStore) {
  // One older store and what must come out of it. The presence of RunCounter decides, not its
  // value: 0 still migrates, while an empty store does not and leaves "500,600" unread. In
  // "1200,abc" the unreadable entry becomes 0 and the two courses without an entry stay at -1.
  // SoundOff 1 turns into an effects volume of 0, and the music volume keeps its default.
  struct Case {
    const char* legacy;
    const char* courseBestScores;  // null: absent
    bool migrates;
    float seVolume;
    std::array<int, 4> bests;
  };
  const Case cases[] = {
      {R"({"RunCounter": 0})", nullptr, true, 0.7f, {-1, -1, -1, -1}},
      {R"({})", "500,600", false, 0.7f, {-1, -1, -1, -1}},
      {R"({"RunCounter": 12, "SoundOff": 1, "StageAppeared": 4, "WallFloorPtn": 2})",
       "1200,abc",
       true,
       0.0f,
       {1200, 0, -1, -1}},
      {R"({"RunCounter": 3})", "100,200,300,400", true, 0.7f, {100, 200, 300, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legacy);
    platform.reset();  // its store would flush into the fresh folder
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    WriteLegacy(c.legacy);
    StartPlatform();
    // The score list sits in the current store, not the older one, and must be there before the
    // scene creates the manager.
    if (c.courseBestScores) prefs().SetString(StoredKeys::CourseBestScores, c.courseBestScores);
    // Registered here instead of through Load, because the loop needs the scene itself to unload
    // it at the end of each round.
    engine.scenes().Register(
        "Data", [](engine::Scene& s) { s.CreateObject("DataManager").AddComponent<DataManager>(); });
    engine::Scene* scene = engine.scenes().LoadScene("Data");
    DataManager& d = *DataManager::Instance();
    EXPECT_EQ(prefs().GetInt(StoredKeys::IsMigratedVer3), c.migrates ? 1 : 0);
    EXPECT_FLOAT_EQ(d.SEVolume, c.seVolume);
    EXPECT_FLOAT_EQ(d.BGMVolume, 0.5f);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(d.dicCourseBestScore.at(std::to_string(i + 1)), c.bests[i]) << "course " << i + 1;
    if (c.migrates) {
      // Compared with the older store's own reading, so keys that a row leaves out are covered as
      // well.
      EXPECT_EQ(d.PlayCnt, platform->legacyPrefs.GetInt("RunCounter"));
      EXPECT_EQ(d.appearedStageType, platform->legacyPrefs.GetInt("StageAppeared"));
      EXPECT_EQ(d.WallMaterialFlag, platform->legacyPrefs.GetInt("WallFloorPtn"));
    }
    // It outlives its scene; the next start must make its own.
    engine.scenes().UnloadSceneAsync(*scene);
    engine::Destroy(d.gameObject());
    // The frame lets the destruction finish; otherwise the next round's manager could find this
    // one still in place and remove itself.
    Frames(1);
  }
}

TEST_F(DataManagerTest, MigrationRunsOnce) {
  WriteLegacy(R"({"RunCounter": 7, "SoundOff": 1})");
  StartPlatform();
  DataManager& d = Load();
  // Differs from both the default 0.7 and the 0 that SoundOff gives, so the last check can tell
  // which source was read.
  d.SetAndSaveSEVolume(0.9f);
  d.SaveDataToDisk();
  EXPECT_EQ(d.PlayCnt, 7);
  // A later start reads the new values, not the older store's again.
  engine::Destroy(d.gameObject());
  Frames(1);
  StartPlatform();
  DataManager& again = Load();
  EXPECT_FLOAT_EQ(again.SEVolume, 0.9f);
}

TEST_F(DataManagerTest, SwitchesReadOnlyExactlyOneAsOnExceptTheHoopsMark) {
  // 2 is neither off nor on: this switch takes it as off, the hoops mark as on.
  prefs().SetInt(StoredKeys::AdsRewardOn, 2);
  prefs().SetInt(StoredKeys::IsNewMarkEndMultiHoopsMenu, 2);
  // A play count above zero rules out the never-played default, which would set the hoops mark by
  // itself.
  prefs().SetInt(StoredKeys::PlayCnt, 4);
  prefs().SetInt(StoredKeys::TutoSwitchOnOff, 0);
  DataManager& d = Load();
  EXPECT_FALSE(d.AdsRewardOn);
  EXPECT_TRUE(d.IsNewMarkEndMultiHoopsMenu);
  EXPECT_FALSE(d.TutoSwitchOnOff);
  EXPECT_TRUE(d.IsFirstTuto);
}

TEST_F(DataManagerTest, ASecondDataManagerDestroysItself) {
  DataManager& first = Load();
  // Marks the first manager's data, so the last check would notice if the second had loaded over
  // it.
  first.numOfTicketFree = 3;
  engine.scenes().Register(
      "Again", [](engine::Scene& s) { s.CreateObject("DataManager2").AddComponent<DataManager>(); });
  engine.scenes().LoadScene("Again");
  Frames(1);
  EXPECT_EQ(DataManager::Instance(), &first);
  EXPECT_EQ(engine::GameObject::Find("DataManager2"), nullptr);
  EXPECT_EQ(first.numOfTicketFree, 3);
}

TEST(DummyUserName, Base36TagAfterTheFirstTwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "User-000000"},
                                               {35, "User-00000Z"},
                                               {12345, "User-0009IX"},
                                               {36, "User-000010"},
                                               {-5, "User-000000"}};
  for (auto [uid, name] : cases) EXPECT_EQ(DataManager::DummyUserName(uid), name) << uid;
}

TEST_F(DataManagerTest, CoursesUnlockAtFifteenThousand) {
  DataManager& d = Load();
  struct Case {
    int previousBest;
    int course;
    bool locked;
  };
  // Each best belongs to the course before the one asked about. 15000 exactly opens course 2 and
  // 14999 does not. Course 1 has no predecessor and is open, course 5 stays locked, and course 0
  // counts as open.
  for (const Case& c : {Case{-1, 1, false}, Case{14999, 2, true}, Case{15000, 2, false}, Case{-1, 2, true},
                        Case{99999, 5, true}, Case{0, 0, false}}) {
    // Only courses 2 to 4 have a predecessor to write to; for the other rows the best is not
    // stored and cannot affect the answer.
    if (c.course >= 2 && c.course <= 4) d.dicCourseBestScore[std::to_string(c.course - 1)] = c.previousBest;
    EXPECT_EQ(d.IsCourseLocked(c.course), c.locked) << "course " << c.course << " after " << c.previousBest;
  }
}

TEST_F(DataManagerTest, InitializeDataResetsBestsButKeepsRanksTicketsAndId) {
  DataManager& d = Load();
  d.SetUserID("");
  prefs().SetInt(StoredKeys::CourseBestRank(1), 6);
  prefs().SetInt(StoredKeys::CourseBest(1), 20000);
  prefs().SetInt(StoredKeys::HoopsBest(1), 900);
  // The best is held twice, in the store and in this map. The reset has to clear both, or course 2
  // would stay open until the next start.
  d.dicCourseBestScore["1"] = 20000;
  d.numOfTicketFree = 4;
  d.AddPlayCnt();
  d.SetAndSaveSEVolume(0.1f);
  d.InitializeData();
  EXPECT_EQ(d.PlayCnt, 0);
  EXPECT_FLOAT_EQ(d.SEVolume, 0.7f);
  EXPECT_EQ(prefs().GetInt(StoredKeys::CourseBestRank(1)), 6);
  // Course and stage bests are written back as -1, whereas the hoops best has its key removed.
  EXPECT_EQ(prefs().GetInt(StoredKeys::CourseBest(1)), -1);
  EXPECT_EQ(prefs().GetInt(StoredKeys::StageBest(3, 2)), -1);
  EXPECT_FALSE(prefs().HasKey(StoredKeys::HoopsBest(1)));
  EXPECT_EQ(d.numOfTicketFree, 4);
  EXPECT_TRUE(d.IsCourseLocked(2));
}

TEST_F(DataManagerTest, RunStateAndStageTypeLabel) {
  DataManager& d = Load();
  d.score2 = 5;
  d.numOfRetry = 2;
  d.currentCourse = 3;
  d.stage1Type = 4;
  d.stageSceneName = "Stage4";
  d.ResetData();
  EXPECT_EQ(d.score2, 0);
  EXPECT_EQ(d.numOfRetry, 0);
  EXPECT_EQ(d.stage, 1);
  EXPECT_EQ(d.currentCourse, 3);  // the course and its stage types survive a reset
  EXPECT_EQ(d.stage1Type, 4);
  EXPECT_EQ(d.stageSceneName, "Stage4");
  // Types map to letters counted from 1, so 6 is F.
  d.stageType = 6;
  EXPECT_EQ(d.CurrentStageTypeString(), "type F");
  // The label is built at each call, so a change of language shows without a reload.
  platform->device.SetLanguage(engine::SystemLanguage::Japanese);
  EXPECT_EQ(d.CurrentStageTypeString(), "タイプ F");
}

TEST_F(DataManagerTest, LeaderboardNameTakesOnlyAcceptedAnswers) {
  DataManager& d = Load();
  // errcd is left at its default, which counts as accepted. A nonzero code or a null answer must
  // leave the name alone.
  WebRequestData ok;
  ok.lbname = "Ace";
  d.CallbackUpdateLBName(&ok);
  EXPECT_EQ(d.GetPlayerName(), "Ace");
  WebRequestData refused;
  refused.errcd = 3;
  refused.lbname = "Nope";
  d.CallbackUpdateLBName(&refused);
  d.CallbackUpdateLBName(nullptr);
  EXPECT_EQ(d.GetPlayerName(), "Ace");
}

TEST_F(DataManagerTest, ReviewWindowIsBeforeItsDate) {
  DataManager& d = Load();
  // The argument is in hours. The check holds until the stored time, and the 31 frames below carry
  // the clock just past that second.
  d.SaveDtStoreReviewTime(1.0 / 3600.0);  // one second
  EXPECT_TRUE(d.IsStoreReviewDateCheckOK());
  Frames(31);
  EXPECT_FALSE(d.IsStoreReviewDateCheckOK());
}
