#pragma once

// What the next start of the game finds in a data folder after a crash: the store (prefs.bin)
// held against the play log (ldata). Whatever a row of the log records must be in the store too:
// the play it counted, the tickets it added, the score it kept as a best.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/PrefsStore.h"

struct StoreLogAudit {
  bool storeOpens = true;  // no store file was set aside as damaged
  bool logIntact = true;   // SQLite's integrity check passes
  int stageRows = 0;
  int playCount = 0;
  int tickets = 0;
  int missingPlays = 0;    // stage rows beyond the counted plays
  int missingTickets = 0;  // logged ticket gains beyond the store's count
  int lostBests = 0;       // logged scores above the stored bests
  std::map<std::string, int> bests;  // every stored best, to see that none goes down later
  std::vector<std::string> problems;

  bool Clean() const { return problems.empty(); }
  std::string Describe() const {
    std::string text;
    for (const std::string& p : problems) text += p + "\n";
    return text;
  }
};

namespace store_log_audit {
inline int SetAsideFiles(const std::filesystem::path& folder) {
  int n = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    n += entry.path().filename().string().starts_with("prefs.bin.bad-");
  return n;
}

struct Row {
  long long seq = 0, courseSeq = 0, course = 0, training = 0, stage = 0, score = 0, retry = 0, retire = 0;
};

inline bool Query(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}
}  // namespace store_log_audit

// `ticketsSpent`: tickets the runs may have spent (spends leave no row). A fresh folder starts
// with 10 tickets.
inline StoreLogAudit AuditStoreAgainstLog(const std::filesystem::path& folder, int ticketsSpent = 0,
                                          int startTickets = 10) {
  namespace a = store_log_audit;
  StoreLogAudit audit;
  const int asideBefore = a::SetAsideFiles(folder);
  engine::PrefsStore store(folder.string());
  if (a::SetAsideFiles(folder) != asideBefore) {
    audit.storeOpens = false;
    audit.problems.push_back("the store could not be opened and was set aside");
  }
  audit.playCount = store.GetInt("PlayCnt", 0);
  audit.tickets = store.GetInt("numOfTicketFree", startTickets);
  for (const auto& e : store.Entries())
    if ((e.key.starts_with("StageBest_") || e.key.starts_with("CourseBest_") || e.key.starts_with("HoopsBest_")) &&
        e.key.find("_Details_") == std::string::npos && e.key.find("Rank") == std::string::npos)
      if (const auto* v = std::get_if<std::int32_t>(&e.value)) audit.bests[e.key] = *v;
  auto best = [&](const std::string& key) { return store.GetInt(key, -1); };

  const std::filesystem::path ldata = folder / "ldata";
  if (!std::filesystem::exists(ldata)) return audit;
  sqlite3* db = nullptr;
  // Read-write, as the game's next start opens it: a transaction the kill cut off is rolled back.
  if (sqlite3_open_v2(ldata.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    audit.logIntact = false;
    audit.problems.push_back("the play log does not open");
    return audit;
  }
  std::string integrity;
  a::Query(db, "PRAGMA integrity_check;", [&](sqlite3_stmt* st) {
    integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  });
  if (integrity != "ok") {
    audit.logIntact = false;
    audit.problems.push_back("the play log fails its integrity check: " + integrity);
  }
  std::vector<a::Row> rows;
  a::Query(db,
           "SELECT seq, course_seq, course_number, is_training, stage, score, is_retry_end, is_retire_end "
           "FROM t_stage_record ORDER BY seq;",
           [&](sqlite3_stmt* st) {
             a::Row r;
             long long* fields[] = {&r.seq, &r.courseSeq, &r.course, &r.training,
                                    &r.stage, &r.score, &r.retry, &r.retire};
             for (int i = 0; i < 8; ++i) *fields[i] = sqlite3_column_int64(st, i);
             rows.push_back(r);
           });
  long long gained = 0;
  a::Query(db, "SELECT COALESCE(SUM(num_tickets), 0) FROM t_ticket_log;",
           [&](sqlite3_stmt* st) { gained = sqlite3_column_int64(st, 0); });
  sqlite3_close(db);

  audit.stageRows = static_cast<int>(rows.size());
  // Every stage row follows a counted start of its stage.
  if (audit.playCount < audit.stageRows) {
    audit.missingPlays = audit.stageRows - audit.playCount;
    audit.problems.push_back(std::to_string(audit.stageRows) + " stage rows but PlayCnt " +
                             std::to_string(audit.playCount));
  }
  if (audit.tickets < startTickets + gained - ticketsSpent) {
    audit.missingTickets = static_cast<int>(startTickets + gained - ticketsSpent - audit.tickets);
    audit.problems.push_back(std::to_string(gained) + " tickets logged but " + std::to_string(audit.tickets) +
                             " in the store");
  }
  // A stage that ran to its end kept its score as the stage best and the run's total so far as
  // the course best.
  std::map<long long, std::map<long long, long long>> runScores;  // course_seq → stage → score
  for (const a::Row& r : rows) {
    if (r.training || r.retry || r.retire || r.course < 1 || r.course > 4 || r.stage < 1 || r.stage > 3) continue;
    const std::string stageKey = "StageBest_" + std::to_string(r.course) + "_" + std::to_string(r.stage);
    if (best(stageKey) < r.score) {
      ++audit.lostBests;
      audit.problems.push_back("row " + std::to_string(r.seq) + " scored " + std::to_string(r.score) + " but " +
                               stageKey + " is " + std::to_string(best(stageKey)));
    }
    if (r.courseSeq <= 0) continue;  // a run whose course row was not written
    auto& scores = runScores[r.courseSeq];
    scores[r.stage] = r.score;
    long long total = 0;
    for (const auto& [stage, score] : scores) total += score;
    const std::string courseKey = "CourseBest_" + std::to_string(r.course);
    if (best(courseKey) < total) {
      ++audit.lostBests;
      audit.problems.push_back("row " + std::to_string(r.seq) + " brought the run to " + std::to_string(total) +
                               " but " + courseKey + " is " + std::to_string(best(courseKey)));
    }
  }
  return audit;
}

// Bests that went down from one audit to the next.
inline std::vector<std::string> BestsThatWentDown(const std::map<std::string, int>& before,
                                                  const std::map<std::string, int>& after) {
  std::vector<std::string> down;
  for (const auto& [key, value] : before) {
    const auto it = after.find(key);
    const int now = it == after.end() ? -1 : it->second;
    if (now < value) down.push_back(key + " " + std::to_string(value) + " → " + std::to_string(now));
  }
  return down;
}

// The stage rows of the folder's play log; -1 while it cannot be read (a write under way).
inline long long CountStageRows(const std::filesystem::path& folder) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2((folder / "ldata").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 50);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t_stage_record;", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

