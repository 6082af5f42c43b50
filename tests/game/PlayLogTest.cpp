/*
 * Checks the play log by driving LogManager through a running DataManager and reading the
 * resulting file over a separate SQLite connection. A test first ships the packaged database into
 * the asset folder; Load then starts the game, which copies it to the data folder and records
 * there. Restart brings up a new game on the same files, which shows what outlives a run. The
 * later tests take the file away, block its folder or damage it, and expect the game to carry on.
 * The last one exercises SqliteDatabase directly, without the managers.
 */
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "My/Script/SQLiteScripts/SqliteDatabase.h"
#include "RecordsFixture.h"
#include "engine/platform/Files.h"

namespace fs = std::filesystem;

namespace {
// Reads the log file straight through SQLite, apart from the game's own database layer.
class LogFile {
 public:
  explicit LogFile(const std::string& path) {
    // Read-only mode does not create a missing file, so looking at the log cannot bring one into
    // being. SQLite may hand out a handle even when opening fails; it is closed here, and null
    // then marks the failure. Closing null later is harmless.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~LogFile() { sqlite3_close(db_); }
  bool ok() const { return db_ != nullptr; }
  // Rows of integers; an empty result when the statement fails (e.g. no such table).
  std::vector<std::vector<long long>> Rows(const std::string& sql) const {
    std::vector<std::vector<long long>> rows;
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves no statement behind, so there is nothing to finalize on this way
    // out.
    if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<long long> row;
      // SQLite converts as it reads: NULL comes out as 0. An expected 0 therefore does not tell an
      // empty column from a stored zero.
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) row.push_back(sqlite3_column_int64(stmt, i));
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  // Sorted by name so that the result can be compared with AllTables directly. The pattern also
  // leaves out SQLite's own tables, whose names start with sqlite_.
  std::vector<std::string> Tables() const {
    std::vector<std::string> names;
    sqlite3_stmt* stmt = nullptr;
    if (!db_ ||
        sqlite3_prepare_v2(
            db_, "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 't_%' ORDER BY name;", -1,
            &stmt, nullptr) != SQLITE_OK)
      return names;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return names;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Kept in alphabetical order, as Tables() returns the names; a new table must be put in its sorted
// place.
const std::vector<std::string> AllTables{"t_course_record", "t_stage_record", "t_ticket_log"};

class PlayLogTest : public RecordsTest {
 protected:
  // The packaged copy that the build made, where the game's asset folder is.
  void ShipPackagedLog() {
    // The tests need the build's asset folder. Without the variable this fails, but the assertion
    // leaves only this helper and not the test that called it.
    const char* built = std::getenv("BRONDEL_ASSET_DIR");
    ASSERT_NE(built, nullptr);
    const std::string source = engine::Files::Join(built, "ldata");
    ASSERT_TRUE(fs::exists(source)) << source;
    fs::create_directories(dir + "/assets");
    fs::copy_file(source, dir + "/assets/ldata", fs::copy_options::overwrite_existing);
  }
  // The working copy the game writes, as opposed to the packaged one under assets.
  std::string LogPath() const { return dir + "/ldata"; }
  // Each call makes a new connection, so it sees what has been committed up to that moment.
  LogFile Open() const { return LogFile(LogPath()); }
  void MoveClockTo(engine::DateTime t) {
    // The local start is set back by the time already run, so that start plus elapsed time gives
    // t. Ticks are 100 nanoseconds: 5 seconds of running is 50,000,000 ticks, and the start
    // becomes t minus 5 seconds.
    engine.manualClock()->SetLocalStart({t.ticks - engine.clock().NowNanos() / 100});
  }
};
}  // namespace

TEST(PlayLogEncoding, DatesAndTimesAsDecimalDigits) {
  const auto t = engine::DateTime::FromCivil(2026, 3, 1, 9, 5, 7);
  // Two digits each for year, month and day, read as one number: 26, 03, 01 gives 260301.
  EXPECT_EQ(LogManager::EncodeYmd(t), 260301);
  // As a number the hour loses its leading zero: 09:05:07 becomes 90507, not 090507.
  EXPECT_EQ(LogManager::EncodeHms(t), 90507);
  const auto u = engine::DateTime::FromCivil(2025, 12, 18, 15, 4, 5);
  EXPECT_EQ(LogManager::EncodeYmd(u), 251218);
  EXPECT_EQ(LogManager::EncodeHms(u), 150405);
  // Midnight is a real time that encodes as 0, the same value that an end time reads as after it
  // has been cleared.
  EXPECT_EQ(LogManager::EncodeHms(engine::DateTime::FromCivil(2026, 1, 1, 0, 0, 0)), 0);
}

TEST_F(PlayLogTest, FirstStartCreatesTheTablesAndASecondStartAppends) {
  ShipPackagedLog();
  // The data folder has no log before the game loads; shipping only fills the asset folder.
  ASSERT_FALSE(fs::exists(LogPath()));
  DataManager& d = Load();
  EXPECT_EQ(Open().Tables(), AllTables);
  d.LogMng->InsertTicketLog(3, LogManager::TicketKindTimeGift);
  d.LogMng->InsertOrUpdateCourseRecord(1, false, 0);
  // The number of the row this run just wrote; the stage rows that follow will point at it.
  EXPECT_EQ(d.LogMng->courseSeq(), 1);

  DataManager& again = Restart();
  EXPECT_EQ(again.LogMng->courseSeq(), 0);  // not stored: the next run writes its own row
  again.LogMng->InsertTicketLog(3, LogManager::TicketKindCourseRankBonus);
  again.LogMng->InsertOrUpdateCourseRecord(4, false, 0);
  // Numbering goes on from the rows already in the file, so the second run's row is 2 although it
  // is the first this LogManager wrote.
  EXPECT_EQ(again.LogMng->courseSeq(), 2);
  LogFile log = Open();
  EXPECT_EQ(log.Rows("SELECT seq, course_number FROM t_course_record ORDER BY seq;"),
            (std::vector<std::vector<long long>>{{1, 1}, {2, 4}}));
  EXPECT_EQ(log.Rows("SELECT num_tickets, kind FROM t_ticket_log ORDER BY seq;"),
            (std::vector<std::vector<long long>>{{3, 1}, {3, 2}}));
}

TEST_F(PlayLogTest, ACourseRunThatFailsInStageOne) {
  ShipPackagedLog();
  DataManager& d = Load();
  LogManager& log = *d.LogMng;
  // The log takes the course, stage and stage type of a stage row from DataManager, not from the
  // arguments of InsertStageRecord, so they are set first.
  d.currentCourse = 2;
  d.stage = 1;
  d.stageType = 4;
  MoveClockTo(engine::DateTime::FromCivil(2026, 3, 1, 9, 5, 7));
  // With false a new row is opened at the current clock time, 90507, and its end is left open. The
  // call with true further down closes that same row.
  log.InsertOrUpdateCourseRecord(2, false, 0);
  // Three seconds after 9:05:07, so the stage row must show 90510 as its start. Its end is not
  // passed in; it is the clock at the insert, 90540.
  const engine::DateTime gameStart = Now().AddSeconds(3);
  MoveClockTo(engine::DateTime::FromCivil(2026, 3, 1, 9, 5, 40));
  // In order: time, score, shots, goals, swishes, longest combo, best single shot and start, then
  // the flags for an end by retry and an end by retiring.
  log.InsertStageRecord(30, 800, 12, 4, 1, 2, 300, gameStart, false, false);
  MoveClockTo(engine::DateTime::FromCivil(2026, 3, 1, 9, 5, 45));
  log.InsertOrUpdateCourseRecord(2, true, 0);

  LogFile file = Open();
  EXPECT_EQ(file.Rows("SELECT seq, course_number, start_ymd, start_hms, end_ymd, end_hms, retry_cnt FROM "
                      "t_course_record;"),
            (std::vector<std::vector<long long>>{{1, 2, 260301, 90507, 260301, 90545, 0}}));
  // The base score of 100 was not set by the test. In a course run it goes with the stage: 100 for
  // stage 1 here, and 300 for stage 3 in the training test below.
  EXPECT_EQ(file.Rows("SELECT course_seq, course_number, is_training, stage, stage_type, time_sec, "
                      "base_score, score, shots, "
                      "goals, swishes, max_combo, max_1sh_pt, game_start_ymd, game_start_hms, game_end_ymd, "
                      "game_end_hms, "
                      "is_retry_end, is_retire_end FROM t_stage_record;"),
            (std::vector<std::vector<long long>>{
                {1, 2, 0, 1, 4, 30, 100, 800, 12, 4, 1, 2, 300, 260301, 90510, 260301, 90540, 0, 0}}));

  // A stage retry from the result reopens the same row.
  log.UpdateCourseRecoreClearEndDt();
  // The row keeps its number; only its end date and time are cleared.
  EXPECT_EQ(Open().Rows("SELECT seq, end_ymd, end_hms FROM t_course_record;"),
            (std::vector<std::vector<long long>>{{1, 0, 0}}));
  // Retrying the whole run is a new run with its own row.
  log.InsertOrUpdateCourseRecord(2, false, 0);
  EXPECT_EQ(log.courseSeq(), 2);
  EXPECT_EQ(Open().Rows("SELECT COUNT(*) FROM t_course_record;"), (std::vector<std::vector<long long>>{{2}}));
}

// With a window the log is written on the writer's thread: the rows, their order and the
// course row a stage row points at are those of the inline writes, and a log that goes away
// (the game ends) writes what it was still asked for.
TEST_F(PlayLogTest, WritesInTheBackgroundKeepTheirOrderAndReachTheFile) {
  // Chosen before the platform starts and the game loads, so the log is opened with its writer
  // already in this mode.
  writes = engine::DurableWriter::Mode::Background;
  StartPlatform();
  ShipPackagedLog();
  DataManager& d = Load();
  d.currentCourse = 3;
  d.stage = 1;
  d.stageType = 1;
  MoveClockTo(engine::DateTime::FromCivil(2026, 3, 1, 9, 5, 7));
  const engine::DateTime gameStart = Now();
  // Every pass opens a course row, adds a stage row and closes the course row. The stage row needs
  // the right course number even if the insert of that course is still waiting. The pass number
  // serves as the retry count and sets the score, so a row out of order or under the wrong course
  // would show.
  for (int run = 0; run < 3; ++run) {
    d.LogMng->InsertOrUpdateCourseRecord(3, false, 0);
    d.LogMng->InsertStageRecord(30, 100 * (run + 1), 5, 2, 0, 1, 100, gameStart, false, false);
    d.LogMng->InsertOrUpdateCourseRecord(3, true, run);
  }
  d.LogMng->InsertTicketLog(2, LogManager::TicketKindTimeGift);
  // Waits for the queued writes. Without it the separate connection below could read the file
  // before the rows are there.
  d.LogMng->Flush();
  EXPECT_EQ(d.LogMng->courseSeq(), 3);
  LogFile log = Open();
  // The manual clock is not moved during the loop, so all three runs end at 90507.
  EXPECT_EQ(log.Rows("SELECT seq, retry_cnt, end_hms FROM t_course_record ORDER BY seq;"),
            (std::vector<std::vector<long long>>{{1, 0, 90507}, {2, 1, 90507}, {3, 2, 90507}}));
  EXPECT_EQ(log.Rows("SELECT course_seq, score FROM t_stage_record ORDER BY seq;"),
            (std::vector<std::vector<long long>>{{1, 100}, {2, 200}, {3, 300}}));

  // Asked for and not yet flushed when the game object goes.
  for (int i = 0; i < 20; ++i) d.LogMng->InsertTicketLog(i, LogManager::TicketKindCourseRankBonus);
  // There is no Flush before this on purpose: the old LogManager has to write out its queue as it
  // goes.
  Restart();
  // Twenty rows holding 0 to 19 tickets add up to 190. The count and the sum together reveal a
  // lost or doubled row; the earlier ticket is of kind 1 and stays out.
  EXPECT_EQ(Open().Rows("SELECT COUNT(*), SUM(num_tickets) FROM t_ticket_log WHERE kind = 2;"),
            (std::vector<std::vector<long long>>{{20, 190}}));
}

TEST_F(PlayLogTest, StageRowsOfTrainingAndOfEndsFromThePauseScreen) {
  ShipPackagedLog();
  DataManager& d = Load();
  d.currentCourse = 0;
  d.isTraining = true;
  d.stage = 3;
  d.stageType = 6;
  // Only training takes its base score from here. The second row, written with training off and
  // stage 3, must hold 300 although this is still 200.
  d.baseScore = 200;
  d.LogMng->InsertOrUpdateCourseRecord(0, false, 0);
  // The last two flags tell how the stage ended: false, true is retiring, and true, false in the
  // next insert is a retry.
  d.LogMng->InsertStageRecord(9999, 50, 3, 1, 0, 1, 50, Now(), false, true);
  d.isTraining = false;
  d.stage = 3;
  d.LogMng->InsertStageRecord(50, 0, 0, 0, 0, 0, 0, Now(), true, false);
  EXPECT_EQ(
      Open().Rows("SELECT course_number, is_training, stage, stage_type, time_sec, base_score, is_retry_end, "
                  "is_retire_end FROM t_stage_record ORDER BY seq;"),
      (std::vector<std::vector<long long>>{{0, 1, 3, 6, 9999, 200, 0, 1}, {0, 0, 3, 6, 50, 300, 1, 0}}));
}

TEST_F(PlayLogTest, DataResetKeepsOnlyTheTicketLog) {
  ShipPackagedLog();
  DataManager& d = Load();
  d.currentCourse = 1;
  d.LogMng->InsertOrUpdateCourseRecord(1, false, 0);
  d.LogMng->InsertStageRecord(30, 100, 1, 1, 0, 1, 100, Now(), false, false);
  d.LogMng->InsertTicketLog(5, LogManager::TicketKindHoopsExtra);
  d.InitializeData();
  LogFile log = Open();
  // The tables themselves must be there after the reset, emptied but ready for new rows.
  EXPECT_EQ(log.Tables(), AllTables);
  EXPECT_TRUE(log.Rows("SELECT * FROM t_course_record;").empty());
  EXPECT_TRUE(log.Rows("SELECT * FROM t_stage_record;").empty());
  EXPECT_EQ(log.Rows("SELECT num_tickets, kind FROM t_ticket_log;"),
            (std::vector<std::vector<long long>>{{5, 4}}));

  // A reset on a log whose course table is already gone still clears the stage rows.
  d.LogMng->InsertStageRecord(30, 100, 1, 1, 0, 1, 100, Now(), false, false);
  {
    sqlite3* db = nullptr;
    // The table is dropped over a second connection, behind the game's back. It is closed before
    // the next reset, so it holds no lock on the file.
    ASSERT_EQ(sqlite3_open(LogPath().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "DROP TABLE t_course_record;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  d.InitializeData();
  EXPECT_TRUE(Open().Rows("SELECT * FROM t_stage_record;").empty());
  // The reset also brings the missing course table back, so the log is whole again.
  EXPECT_EQ(Open().Tables(), AllTables);
}

TEST_F(PlayLogTest, WithoutThePackagedFileTheLogStaysOff) {
  DataManager& d = Load();
  d.LogMng->InsertOrUpdateCourseRecord(1, false, 0);
  d.LogMng->InsertTicketLog(3, 1);
  EXPECT_FALSE(fs::exists(LogPath()));
  // With the log off no row is numbered, so the course number stays 0 even after an insert.
  EXPECT_EQ(d.LogMng->courseSeq(), 0);
  d.AddTicketFree(3);
  // The tickets themselves do not depend on the log: 3 added to the 10 already held makes 13.
  EXPECT_EQ(d.numOfTicketFree, 13);
}

TEST_F(PlayLogTest, AnUnwritableFolderNeverStopsTheGame) {
  ShipPackagedLog();
  // A data folder that cannot hold files (a plain file stands where the folder should be); this
  // holds even for a test run as root, which ignores permission bits.
  std::ofstream(dir + "/blocked") << "x";
  // The parent of this path is a plain file, so neither the folder nor a log inside it can be
  // created.
  platform->folders.SetPersistentData(dir + "/blocked/data");
  {
    // Opening, closing, stage, ticket and reset calls all have to return quietly here; an
    // exception from one of them would fail the test.
    DataManager& d = Load();
    d.currentCourse = 1;
    d.LogMng->InsertOrUpdateCourseRecord(1, false, 0);
    d.LogMng->InsertStageRecord(30, 100, 1, 1, 0, 1, 100, Now(), false, false);
    d.LogMng->InsertOrUpdateCourseRecord(1, true, 0);
    d.LogMng->InsertTicketLog(3, 1);
    d.InitializeData();
    EXPECT_EQ(d.LogMng->courseSeq(), 0);
    // Going away is covered too, since the log may still try to write then. The reference d is
    // dead after the next frame, which is why its block ends here.
    engine::Destroy(d.gameObject());
    Frames(1);
  }

  Frames(3);  // the frame loop goes on
}

TEST_F(PlayLogTest, ADamagedLogIsKeptAsideOnceAndANewOneRecordsFromThen) {
  ShipPackagedLog();
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string truncated;
  {
    // A real log cut short in the middle of its pages.
    Load().LogMng->InsertTicketLog(1, 1);
    truncated = engine::Files::ReadText(LogPath()).value();
    // Cutting to three quarters removes the last pages. The overwrite starts at byte 100, just
    // after SQLite's file header, so the file still passes for a database at first sight and the
    // damage shows only in its pages. The file must keep at least 2,100 bytes for this to stay in
    // bounds.
    truncated.resize(truncated.size() * 3 / 4);
    std::memset(truncated.data() + 100, 0x5a, 2000);
  }
  const Case cases[] = {{"not a database", std::string(4096, '\x5a')}, {"damaged pages", truncated}};
  for (const Case& c : cases) {
    // Clears the log and whatever else begins with its name, including the copy set aside by the
    // case before. Each case can then expect its own copy as bad-1.
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("ldata")) fs::remove(entry.path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before Restart opens it.
    std::ofstream(LogPath(), std::ios::binary) << c.bytes;
    DataManager& d = Restart();
    d.currentCourse = 1;
    d.LogMng->InsertOrUpdateCourseRecord(1, false, 0);
    d.LogMng->InsertTicketLog(3, 1);
    d.LogMng->Flush();
    // The damaged file is kept byte for byte, not repaired or shortened.
    EXPECT_EQ(engine::Files::ReadText(LogPath() + ".bad-1").value_or(""), c.bytes) << c.name;
    EXPECT_FALSE(fs::exists(LogPath() + ".bad-2")) << c.name << ": set aside more than once";
    LogFile log = Open();
    EXPECT_EQ(log.Tables(), AllTables) << c.name;
    // Only the ticket written after the restart is there; the new log starts empty and takes
    // nothing over from the damaged one.
    EXPECT_EQ(log.Rows("SELECT num_tickets, kind FROM t_ticket_log;"), (std::vector<std::vector<long long>>{{3, 1}}))
        << c.name;
    EXPECT_EQ(d.LogMng->courseSeq(), 1) << c.name;
  }
}

TEST_F(PlayLogTest, DatabaseLayerTypesAndNamedParameters) {
  ShipPackagedLog();
  SqliteDatabase db("ldata");
  ASSERT_TRUE(db.CanExQuery());
  EXPECT_TRUE(fs::exists(LogPath()));  // copied from the package on first use
  db.ExecuteNonQuery("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n INTEGER);");
  // Parameter names work with the colon or without it: r is given bare, the others with it.
  db.ExecuteNonQuery("INSERT INTO t (i, r, s, b, n) VALUES (:i, :r, :s, x'00ff', :n);",
                     {{":i", std::int64_t{-7}},
                      {"r", 2.5},
                      {":s", std::string("it's; DROP TABLE t;--")},
                      {":n", std::vector<std::uint8_t>{1, 2}}});  // bytes are not bound: n stays NULL
  // The quote and the semicolon are bound as data, so the search finds the row and the statement
  // inside the text is not run.
  const DataTable table = db.ExecuteQuery("SELECT i, r, s, b, n FROM t WHERE s = :s;",
                                          {{":s", std::string("it's; DROP TABLE t;--")}});
  EXPECT_EQ(table.Columns, (std::vector<std::string>{"i", "r", "s", "b", "n"}));
  ASSERT_EQ(table.Rows.size(), 1u);
  const DataRow& row = table.Rows[0];
  EXPECT_EQ(std::get<std::int64_t>(row["i"]), -7);
  EXPECT_DOUBLE_EQ(std::get<double>(row["r"]), 2.5);
  EXPECT_EQ(std::get<std::string>(row["s"]), "it's; DROP TABLE t;--");
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(row["b"]), (std::vector<std::uint8_t>{0x00, 0xff}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(row["n"]));
  // A column that does not exist reads the same as a NULL one, so a misspelt name gives no error
  // here.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(row["missing"]));
  // Integer gives no value for text; it does not convert it.
  EXPECT_FALSE(row.Integer("s").has_value());

  EXPECT_THROW(db.ExecuteNonQuery("INSERT INTO nowhere VALUES (1);"), SqliteException);
  EXPECT_THROW(db.ExecuteNonQuery("CREATE TABLE t (x INTEGER);"), SqliteException);
  // A failed statement leaves no connection behind: the next one runs.
  EXPECT_EQ(db.ExecuteQuery("SELECT COUNT(*) AS c FROM t;").Rows.at(0).Integer("c"), 1);

  // With no file in the package or the data folder, statements do nothing and queries return no
  // rows. Nothing is thrown and no empty file is left behind.
  SqliteDatabase absent("no_such_file");
  EXPECT_FALSE(absent.CanExQuery());
  EXPECT_NO_THROW(absent.ExecuteNonQuery("CREATE TABLE x (a INTEGER);"));
  EXPECT_TRUE(absent.ExecuteQuery("SELECT 1;").Rows.empty());
  EXPECT_FALSE(fs::exists(dir + "/no_such_file"));
}
