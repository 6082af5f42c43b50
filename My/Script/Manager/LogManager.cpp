#include "My/Script/Manager/LogManager.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "My/Script/Manager/DataManager.h"
#include "My/Script/SQLiteScripts/SqliteDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ThreadAffinity.h"
#include "engine/platform/PlatformServices.h"

namespace {
engine::DateTime LocalNow() {
  return engine::Engine::Current().clock().LocalNow();
}

// A damaged log is kept aside and a new one started with the same tables, once; the write that
// found it then goes to the new file.
bool StartNewLogInPlaceOfDamaged() {
  SqliteDatabase db(LogManager::LogDataFilename);
  const std::string aside = db.SetAside();
  if (aside.empty()) return false;
  engine::Log::Warning("Play log " + db.path() + " is damaged; kept it as " + aside + " and started a new one");
  for (const char* create : {LogSql::CreateCourseRecord, LogSql::CreateStageRecord, LogSql::CreateTicketLog}) {
    SqliteDatabase fresh(LogManager::LogDataFilename);
    fresh.ExecuteNonQuery(create);
  }
  return true;
}

// The log must never stop the game: whatever goes wrong is written to the console and dropped.
template <class F>
void Guarded(const char* what, F&& f) {
  try {
    try {
      f();
    } catch (const SqliteException& e) {
      if (!e.damaged() || !StartNewLogInPlaceOfDamaged()) throw;
      f();
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Play log (") + what + "): " + e.what());
  } catch (...) {
    engine::Log::Warning(std::string("Play log (") + what + "): unknown error");
  }
}

// The database object lives for this one statement, so no connection is kept between writes or
// shared between threads.
void Run(const char* sql, const SqliteParams& params = {}) {
  SqliteDatabase db(LogManager::LogDataFilename);
  db.ExecuteNonQuery(sql, params);
}

// courseSeq_ belongs to the writes: with a background writer, a touch from the main thread would
// race the writer's thread.
void CheckOnWriter(const char* what) {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (platform && platform->writer.inBackground() && engine::OnMainThread()) {
    std::fprintf(stderr,
                 "brondel: %s is for the play log's writer thread and was called on the main thread\n", what);
    std::abort();
  }
}

// SQLite has no boolean column type, so flags are stored as 0 or 1.
std::int64_t Flag(bool on) {
  return on ? 1 : 0;
}
}  // namespace

LogManager::~LogManager() {
  // The writes still waiting read and set courseSeq_.
  Flush();
}

int LogManager::courseSeq() {
  engine::CheckMainThread("LogManager::courseSeq");
  Flush();
  return courseSeq_;
}

void LogManager::Flush() {
  // Without a platform there is nothing to wait for, because Write has then already run each
  // statement directly.
  if (engine::PlatformServices* platform = engine::PlatformServices::Current()) platform->writer.Drain();
}

void LogManager::Write(const char* what, std::function<void()> write) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    Guarded(what, write);
    return;
  }
  // What a row records (a counted play, tickets, a best) is in the store by the time the row is
  // written: the store's save goes to the same writer first, so a crash right after the row
  // never leaves the log ahead of the store.
  platform->prefs.Save();
  // Every statement commits and syncs the file: through the platform's writer, no frame waits on it.
  platform->writer.Post([what, write = std::move(write)] { Guarded(what, write); });
}

// The number keeps date order but loses leading zeros: 2005-03-07 becomes 50307.
int LogManager::EncodeYmd(engine::DateTime t) {
  return t.Year() * 10000 + t.Month() * 100 + t.Day() - 20000000;
}
// Early hours come out shorter: 00:05:09 is stored as 509.
int LogManager::EncodeHms(engine::DateTime t) {
  return t.Hour() * 10000 + t.Minute() * 100 + t.Second();
}

// The statements use IF NOT EXISTS, so calling this on every start keeps existing rows, and
// calling it after a drop brings the tables back. All three share one write, so a failure skips
// the ones after it.
void LogManager::CreateLogDataTables() {
  Write("create tables", [] {
    Run(LogSql::CreateCourseRecord);
    Run(LogSql::CreateStageRecord);
    Run(LogSql::CreateTicketLog);
  });
}

void LogManager::InsertOrUpdateCourseRecord(int courseNumber, bool isEnd, int retryCnt) {
  const engine::DateTime now = LocalNow();
  const std::int64_t ymd = EncodeYmd(now), hms = EncodeHms(now);
  Write("course record", [this, courseNumber, isEnd, retryCnt, ymd, hms] {
    CheckOnWriter("the course record's write");
    if (isEnd) {
      Run(LogSql::UpdateCourseRecordEnd, {{":end_ymd", ymd},
                                          {":end_hms", hms},
                                          {":retry_cnt", std::int64_t{retryCnt}},
                                          {":seq", std::int64_t{courseSeq_}}});
      return;
    }
    Run(LogSql::InsertCourseRecord, {{":course_number", std::int64_t{courseNumber}},
                                     {":start_ymd", ymd},
                                     {":start_hms", hms},
                                     {":end_ymd", std::int64_t{0}},
                                     {":end_hms", std::int64_t{0}},
                                     {":retry_cnt", std::int64_t{0}}});
    SqliteDatabase db(LogDataFilename);
    const DataTable table = db.ExecuteQuery(LogSql::SelectMaxCourseSeq);
    if (!table.Rows.empty())
      if (const auto seq = table.Rows.front().Integer("seq")) courseSeq_ = static_cast<int>(*seq);
  });
}

void LogManager::UpdateCourseRecoreClearEndDt() {
  Write("reopen course record", [this] {
    CheckOnWriter("the course record's reopening");
    Run(LogSql::UpdateCourseRecordClearEnd, {{":seq", std::int64_t{courseSeq_}}});
  });
}

void LogManager::InsertStageRecord(int timeSec, int score, int shots, int goals, int swishes, int maxCombo,
                                   int max1shPt, engine::DateTime gameStart, bool isRetryEnd,
                                   bool isRetireEnd) {
  const DataManager* data = DataManager::Instance();
  if (!data) {
    engine::Log::Warning("Play log (stage record): no run state");
    return;
  }
  int base = data->baseScore;
  if (!data->isTraining) {
    const int index = data->stage - 1;
    base = index >= 0 && index < static_cast<int>(DataManager::BaseScoreValues.size())
               ? DataManager::BaseScoreValues[index]
               : 0;
  }
  const engine::DateTime now = LocalNow();
  SqliteParams row{{":course_number", std::int64_t{data->currentCourse}},
                   {":is_training", Flag(data->isTraining)},
                   {":stage", std::int64_t{data->stage}},
                   {":stage_type", std::int64_t{data->stageType}},
                   {":time_sec", std::int64_t{timeSec}},
                   {":base_score", std::int64_t{base}},
                   {":score", std::int64_t{score}},
                   {":shots", std::int64_t{shots}},
                   {":goals", std::int64_t{goals}},
                   {":swishes", std::int64_t{swishes}},
                   {":max_combo", std::int64_t{maxCombo}},
                   {":max_1sh_pt", std::int64_t{max1shPt}},
                   {":game_start_ymd", std::int64_t{EncodeYmd(gameStart)}},
                   {":game_start_hms", std::int64_t{EncodeHms(gameStart)}},
                   {":game_end_ymd", std::int64_t{EncodeYmd(now)}},
                   {":game_end_hms", std::int64_t{EncodeHms(now)}},
                   {":is_retry_end", Flag(isRetryEnd)},
                   {":is_retire_end", Flag(isRetireEnd)}};
  Write("stage record", [this, row = std::move(row)]() mutable {
    CheckOnWriter("the stage record's write");
    row[":course_seq"] = std::int64_t{courseSeq_};  // the course row written before this one
    Run(LogSql::InsertStageRecord, row);
  });
}

// Stores `kind` unchecked; callers pass one of the TicketKind constants.
void LogManager::InsertTicketLog(int numOfTickets, int kind) {
  const engine::DateTime now = LocalNow();
  Write("ticket log",
        [ymd = std::int64_t{EncodeYmd(now)}, hms = std::int64_t{EncodeHms(now)}, numOfTickets, kind] {
          Run(LogSql::InsertTicketLog, {{":ymd", ymd},
                                        {":hms", hms},
                                        {":num_tickets", std::int64_t{numOfTickets}},
                                        {":kind", std::int64_t{kind}}});
        });
}

void LogManager::DropTableCourseAndStageRecords() {
  // Each drop on its own: a course table that is already gone must not keep the stage rows.
  Write("drop course records", [] { Run(LogSql::DropCourseRecord); });
  // DROP without IF EXISTS is an error on a missing table. After this, course and stage inserts
  // fail until CreateLogDataTables has run again.
  Write("drop stage records", [] { Run(LogSql::DropStageRecord); });
}
