// The game binary plays the first stage of course 1 on its own and shows it in its state dump
// and in the play log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/common/GameRun.h"

namespace fs = std::filesystem;

namespace {
// The runs get settings of their own (OfflineSettings), never the shipped server address.
GameRun RunGame(const std::string& args, const fs::path& dir) {
  const OfflineSettings settings(dir);
  // The command line ends without a space, so the separator before the settings option has to come
  // from option() itself.
  return RunGameBinary(args + settings.option(), dir / "output.txt");
}

// Reads one whole number from the first column of the first row. The answer is -1 when the file
// cannot be opened, the SQL does not compile or no row comes back, so a missing table fails a
// comparison with 0 instead of passing it.
long long Scalar(const fs::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  long long value = -1;
  // Read-only, so a missing play log is an error; the default open would create an empty database
  // in its place.
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
  sqlite3_close(handle);
  return value;
}

class StagePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder. Ids are
    // reused, so leftovers are cleared first: an old play log would add rows to the counts below.
    dir = fs::temp_directory_path() / ("brondel_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};
}  // namespace

TEST_F(StagePlay, TheBotPlaysStageOneToItsEndWithGoalsASwishAndACombo) {
  const fs::path dump = dir / "dump.json";
  const GameRun r = RunGame("--headless --start course:1 --bot --seconds 45 --data-dir " +
                                (dir / "data").string() + " --dump-state " + dump.string(),
                            dir);
  // A failed run stops here, because parsing a missing dump would throw before the output is
  // printed.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(dump);
  const nlohmann::json j = nlohmann::json::parse(in);
  // Stage 1 is over by now; a completed stage 1 leads the bot on to stage 2 (scene "Stage2" in
  // course 1), so stage 1 is read from the run state and the play log.
  const auto& run = j["game"]["run"];
  EXPECT_EQ(run["currentCourse"], 1);
  const int score1 = run["score1"];
  EXPECT_GE(score1, 1000);
  EXPECT_EQ(j["activeScene"], "Stage2");
  EXPECT_GE(run["numOfShot"].get<int>(), 10);
  EXPECT_GE(run["numOfGoal"].get<int>(), 3);
  EXPECT_GE(run["numOfSwish"].get<int>(), 1);
  EXPECT_GE(run["numOfMaxCombo"].get<int>(), 2);
  const auto& stage = j["game"]["stage"];
  ASSERT_TRUE(stage.is_object()) << j["game"].dump();
  EXPECT_EQ(stage["hoop"].size(), 3u);

  const fs::path log = dir / "data" / "ldata";
  EXPECT_EQ(Scalar(log, "SELECT COUNT(*) FROM t_course_record WHERE course_number = 1;"), 1);
  // In a fresh database the lowest rowid is the first row written, so this reads stage 1 even if a
  // later stage has added a row.
  EXPECT_EQ(Scalar(log, "SELECT score FROM t_stage_record ORDER BY rowid LIMIT 1;"), score1);
  EXPECT_EQ(Scalar(log, "SELECT swishes FROM t_stage_record ORDER BY rowid LIMIT 1;"),
            run["numOfSwish"].get<long long>());
  EXPECT_EQ(Scalar(log, "SELECT is_retire_end FROM t_stage_record ORDER BY rowid LIMIT 1;"), 0);
}

TEST_F(StagePlay, MalformedStartRequestsStopBeforeTheRun) {
  const struct {
    const char* value;
    const char* message;
  } cases[] = {
      {"course:5", "course from 1 to 4"},
      {"course:", "course from 1 to 4"},
      {"training:G,30,100", "stage type is 1-6 or A-F"},
      {"training:C,45,100", "time limit is 30, 40, 50 or 9999"},
      {"training:C,40,150", "base score is 100, 200 or 300"},
      {"training:C,40", "TYPE,LIMIT,BASE"},
      {"custom:A,B", "three stage types"},
      {"hoops:2", "--start takes"},
      {"bogus", "--start takes"},
  };
  for (const auto& c : cases) {
    const GameRun r = RunGame(std::string("--headless --start ") + c.value, dir);
    EXPECT_EQ(r.exitCode, 2) << c.value;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.value << " printed: " << r.output;
  }
}

TEST_F(StagePlay, TrainingAndCustomStartsReachTheirStages) {
  const struct {
    const char* value;
    const char* scene;
    int limit;
  } cases[] = {{"training:D,40,200", "Stage4", 40}, {"custom:F,A,C", "Stage6", 30}};
  // Both runs write the same dump path, but the data folder is named after the scene, so the
  // second start finds nothing stored by the first.
  for (const auto& c : cases) {
    const fs::path dump = dir / "start.json";
    const GameRun r = RunGame(std::string("--headless --seconds 6 --start ") + c.value + " --data-dir " +
                                  (dir / c.scene).string() + " --dump-state " + dump.string(),
                              dir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dump);
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["activeScene"], c.scene) << c.value;
    // A few seconds into the countdown of that stage's own time limit.
    const int left = j["game"]["stage"]["timeLeft"].get<int>();
    // With a limit of 40, the values 36 to 40 pass: of the six seconds run, the countdown may have
    // used up at most four whole ones.
    EXPECT_LE(left, c.limit) << c.value;
    EXPECT_GT(left, c.limit - 5) << c.value;
  }
}
