#include "server/SqlStorage.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "server/Board.h"
#include "server/ErrorLog.h"
#include "server/GroupCommitWriter.h"
#include "server/Metrics.h"
#include "server/PlayerSecret.h"
#include "server/WalCheckpointer.h"

namespace server {
namespace {

// Remembers a rand; a row older than the window is an expired entry not pruned yet and counts
// as unseen. $1 the rand, $2 now, $3 the start of the window.
const char* const kRememberRandSql =
    "INSERT INTO seen_rands(rand, seen_at) VALUES($1, $2) ON CONFLICT(rand) "
    "DO UPDATE SET seen_at = excluded.seen_at WHERE seen_rands.seen_at < $3";

// The highest id an import into an empty database may bring: a billion new ids stay.
constexpr std::int64_t kMaxFirstImportedId = 1'073'741'823;

const char* const kImportTable =
    "CREATE TEMP TABLE IF NOT EXISTS import_rows(board INTEGER, user_id INTEGER, score INTEGER, "
    "reached_at BIGINT)";

// The rand of the request this thread answers, held for the next write (HoldRand).
struct HeldRand {
  std::string rand;
  std::int64_t nowMs = 0;
  std::int64_t notBeforeMs = 0;

  // Inside the write's transaction, before its body.
  void RememberIn(SqlConnection& db) const {
    if (db.Exec(kRememberRandSql, {rand, nowMs, notBeforeMs}).changes != 1)
      throw ReplayedRand("request already received");
  }
};
struct Held {
  const void* owner = nullptr;  // the storage it is held for
  HeldRand rand;
};
thread_local Held tHeld;

std::optional<HeldRand> TakeHeldRand(const void* owner) {
  if (tHeld.owner != owner) return std::nullopt;
  std::optional<HeldRand> held = std::move(tHeld.rand);
  tHeld = {};
  return held;
}

std::vector<std::unique_ptr<SqlConnection>> SetUp(SqlDialect dialect,
                                                 std::vector<std::unique_ptr<SqlConnection>> sessions) {
  if (sessions.empty()) throw StorageError("no database sessions");
  CheckSchema(*sessions.front(), dialect);
  // Only a file found to be ours goes to WAL (the mode is kept in the file): another program's
  // is refused as it was. The other sessions take the new mode at their next read.
  if (dialect == SqlDialect::Sqlite) sessions.front()->ExecScript("PRAGMA journal_mode=WAL");
  CreateSchema(*sessions.front(), dialect, dialect == SqlDialect::Postgres ? 8 : 1);
  if (dialect != SqlDialect::Sqlite) return sessions;
  // With a checkpointer beside them, the sessions keep a far threshold of their own as a fallback.
  if (sessions.size() > 1) {
    for (auto& s : sessions) s->ExecScript("PRAGMA wal_autocheckpoint=" + std::to_string(2 * kLogFrames));
  }
  // The log of a server that was killed stays as large as it grew (over 1 GB under full load):
  // fold it in and empty it before serving. At each restart of the log later on, what it grew
  // beyond its usual length is given back.
  for (auto& s : sessions) s->ExecScript("PRAGMA journal_size_limit=" + std::to_string(kLogFrames * 4096LL));
  sessions.front()->ExecScript("PRAGMA wal_checkpoint(TRUNCATE)");
  return sessions;
}

// Straight from the ordering index, which covers them.
const std::string kRowColumns = "SELECT s.user_id, s.score, s.reached_at FROM scores s ";

std::vector<RankRow> ToRows(const SqlResult& result) {
  std::vector<RankRow> rows;
  rows.reserve(result.rows.size());
  for (const auto& r : result.rows) {
    RankRow row;
    row.key.userId = static_cast<std::int32_t>(SqlInt(r[0]));
    row.key.score = static_cast<std::int32_t>(SqlInt(r[1]));
    row.key.reachedAtMs = SqlInt(r[2]);
    rows.push_back(std::move(row));
  }
  return rows;
}

Gift ToGift(const SqlRow& r) {
  Gift gift;
  gift.id = SqlInt(r[0]);
  gift.userId = static_cast<std::int32_t>(SqlInt(r[1]));
  gift.code = SqlText(r[2]);
  gift.tickets = static_cast<std::int32_t>(SqlInt(r[3]));
  gift.createdAtMs = SqlInt(r[4]);
  return gift;
}

}  // namespace

SqlStorage::SqlStorage(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> sessions, ErrorLog& log)
    : dialect_(dialect),
      shards_(dialect == SqlDialect::Postgres ? 8 : 1),
      pool_(SetUp(dialect, std::move(sessions))) {
  if (dialect_ != SqlDialect::Sqlite) return;
  // With readers beside it, the writer keeps a session of its own: its page cache stays valid
  // from one batch to the next (a session that another one wrote behind drops its cache and
  // reads the pages of the last batches back from the log), and so does its mapping of the file.
  const bool readers = pool_.size() > 1;
  writer_ = std::make_unique<GroupCommitWriter>(pool_, readers ? pool_.TakeForGood() : nullptr, log);
  if (readers) checkpointer_ = std::make_unique<WalCheckpointer>(pool_, *writer_, log);
}

SqlStorage::SqlStorage(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> sessions)
    : SqlStorage(dialect, std::move(sessions), ServerErrorLog()) {}

// The checkpointer goes first: it asks the writer to start the log over.
SqlStorage::~SqlStorage() {
  checkpointer_.reset();
  writer_.reset();
}

std::int64_t SqlStorage::LogPagesWritten() const {
  return writer_ ? writer_->logPages() : 0;
}

void SqlStorage::WriteMetrics(MetricsText& out) {
  // The replay queue, shared by every server on this database; a scrape goes on without it while
  // the database cannot answer.
  try {
    const std::int64_t waiting = WaitingReplays();
    const std::int64_t oldestMs = OldestWaitingReplayMs();
    out.Family("brondel_replays_waiting", "gauge", "Replay records waiting for a verifier, or taken by one.");
    out.Sample("brondel_replays_waiting", "", static_cast<double>(waiting));
    out.Family("brondel_replays_oldest_waiting_timestamp_seconds", "gauge",
               "When the oldest waiting replay record came (0: none waits).");
    out.Sample("brondel_replays_oldest_waiting_timestamp_seconds", "", static_cast<double>(oldestMs) / 1000);
  } catch (const StorageError&) {
  }
  if (!writer_) return;
  out.Family("brondel_writer_queue", "gauge", "Writes waiting for the database writer's next batch.");
  out.Sample("brondel_writer_queue", "", static_cast<double>(writer_->Queued()));
  out.Family("brondel_writer_batch_seconds", "histogram",
             "Seconds the writer took for a batch, BEGIN to COMMIT.");
  writer_->batchSeconds().Write(out, "brondel_writer_batch_seconds", "");
  out.Family("brondel_writer_batch_writes", "histogram", "Writes committed together in a batch.");
  writer_->batchWrites().Write(out, "brondel_writer_batch_writes", "");
  out.Family("brondel_wal_pages_written_total", "counter",
             "Pages the writer's batches put into the write-ahead log.");
  out.Sample("brondel_wal_pages_written_total", "", static_cast<double>(writer_->logPages()));
}

template <typename F>
auto SqlStorage::Write(F&& body, bool transaction, bool countsFirst) {
  using Result = decltype(body(std::declval<SqlConnection&>(), std::declval<BucketDeltas&>()));
  // The writer may need the session this thread holds for its snapshot.
  if (writer_ && pool_.PinnedHere()) throw StorageError("a write inside a read snapshot");
  const std::optional<HeldRand> rand = TakeHeldRand(this);
  if (writer_) {
    std::optional<Result> result;
    GroupCommitWriter::Write write;
    write.countsFirst = countsFirst;
    write.body = [&](SqlConnection& db, BucketDeltas& deltas) {
      if (rand) rand->RememberIn(db);
      result.emplace(body(db, deltas));
    };
    writer_->Run(write);
    if (write.error) std::rethrow_exception(write.error);
    return std::move(*result);
  }
  SqlSessionPool::Lease db(pool_);
  BucketDeltas deltas;
  if (!transaction && !rand) return body(*db, deltas);
  db->Exec("BEGIN");
  try {
    if (rand) rand->RememberIn(*db);
    auto result = body(*db, deltas);
    ApplyBuckets(*db, deltas, false);
    db->Exec("COMMIT");
    return result;
  } catch (...) {
    try {
      db->Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

void SqlStorage::LockUser(SqlConnection& db, std::int32_t userId) {
  // One writer per player at a time, so their old and new scores are counted exactly once in
  // the buckets even when two entries of the same player race (PostgreSQL; SQLite has one
  // writer anyway).
  const char* sql = dialect_ == SqlDialect::Postgres ? "SELECT id FROM users WHERE id = $1 FOR UPDATE"
                                                     : "SELECT id FROM users WHERE id = $1";
  if (db.Exec(sql, {std::int64_t{userId}}).rows.empty()) throw StorageError("unknown user");
}

std::int32_t SqlStorage::CreateUser(const NewUser& user, std::int64_t nowMs) {
  return Write([&](SqlConnection& db, BucketDeltas&) {
    auto r = db.Exec(
        "INSERT INTO users(os, device, lang_jp, name, created_at, secret_hash) VALUES($1, $2, $3, '', $4, "
        "$5) "
        "RETURNING id",
        {user.os, user.device, std::int64_t{user.langJp ? 1 : 0}, nowMs, user.secretHash});
    std::int64_t id = r.rows.empty() ? 0 : SqlInt(r.rows[0][0]);
    // The game keeps ids as 32-bit signed integers.
    if (id <= 0 || id > INT32_MAX) throw StorageError("user ids used up");
    return static_cast<std::int32_t>(id);
  });
}

bool SqlStorage::UserExists(std::int32_t userId) {
  SqlSessionPool::Lease db(pool_);
  return !db->Exec("SELECT 1 FROM users WHERE id = $1", {std::int64_t{userId}}).rows.empty();
}

std::optional<std::string> SqlStorage::SecretHashOf(std::int32_t userId) {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec("SELECT secret_hash FROM users WHERE id = $1", {std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return SqlText(r.rows[0][0]);
}

bool SqlStorage::AdoptSecret(std::int32_t userId, const std::string& secretHash) {
  if (secretHash.empty()) return false;
  // The condition makes a second, racing adoption change nothing.
  return Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("UPDATE users SET secret_hash = $2 WHERE id = $1 AND secret_hash IN ('', $3)",
                       {std::int64_t{userId}, secretHash, std::string(kGivenBackSecretHash)})
                   .changes == 1;
      },
      false);
}

bool SqlStorage::ResetSecret(std::int32_t userId) {
  return Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("UPDATE users SET secret_hash = $2 WHERE id = $1",
                       {std::int64_t{userId}, std::string(kGivenBackSecretHash)})
                   .changes == 1;
      },
      false);
}

void SqlStorage::RecordLogin(std::int32_t userId, std::int64_t playCount, std::int64_t tickets,
                             std::int64_t nowMs) {
  Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec(
            "UPDATE users SET last_login_at = $2, play_cnt = $3, tickets = $4, "
            "login_count = login_count + 1 WHERE id = $1",
            {std::int64_t{userId}, nowMs, playCount, tickets});
      },
      false);
}

void SqlStorage::SetName(std::int32_t userId, const std::string& name) {
  Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("UPDATE users SET name = $2 WHERE id = $1", {std::int64_t{userId}, name});
      },
      false);
}

// One player's entries inside an open transaction; the count changes go to `deltas`.
int SqlStorage::EnterScoresIn(SqlConnection& db, std::int32_t userId, const std::vector<ScoreEntry>& scores,
                              std::int64_t nowMs, BucketDeltas& deltas) {
  LockUser(db, userId);
  // The player's stored bests: on SQLite all of them in one step, since they sit side by side.
  std::map<int, std::int32_t> stored;
  const bool allAtOnce = dialect_ == SqlDialect::Sqlite;
  if (allAtOnce) {
    for (const auto& r :
         db.Exec("SELECT board, score FROM scores WHERE user_id = $1", {std::int64_t{userId}}).rows)
      stored[static_cast<int>(SqlInt(r[0]))] = static_cast<std::int32_t>(SqlInt(r[1]));
  }
  auto storedBest = [&](int board) -> std::optional<std::int32_t> {
    if (auto found = stored.find(board); found != stored.end()) return found->second;
    if (allAtOnce) return std::nullopt;
    auto old = db.Exec("SELECT score FROM scores WHERE board = $1 AND user_id = $2",
                       {std::int64_t{board}, std::int64_t{userId}});
    if (old.rows.empty()) return std::nullopt;
    return static_cast<std::int32_t>(SqlInt(old.rows[0][0]));
  };
  int improved = 0;
  for (const auto& entry : scores) {
    if (entry.score < 0) throw StorageError("negative score");
    const std::optional<std::int32_t> previous = storedBest(entry.board);
    if (previous && *previous >= entry.score) continue;
    stored[entry.board] = entry.score;  // a second entry for the board in the same list sees it
    if (!previous) {
      db.Exec("INSERT INTO scores(board, user_id, score, reached_at) VALUES($1, $2, $3, $4)",
              {std::int64_t{entry.board}, std::int64_t{userId}, std::int64_t{entry.score}, nowMs});
    } else {
      db.Exec("UPDATE scores SET score = $3, reached_at = $4 WHERE board = $1 AND user_id = $2",
              {std::int64_t{entry.board}, std::int64_t{userId}, std::int64_t{entry.score}, nowMs});
      AddToBuckets(deltas, entry.board, *previous, ShardOf(userId), -1);
    }
    AddToBuckets(deltas, entry.board, entry.score, ShardOf(userId), +1);
    ++improved;
  }
  return improved;
}

int SqlStorage::EnterScores(std::int32_t userId, const std::vector<ScoreEntry>& scores, std::int64_t nowMs) {
  return Write([&](SqlConnection& db, BucketDeltas& deltas) {
    return EnterScoresIn(db, userId, scores, nowMs, deltas);
  });
}

void SqlStorage::DeleteEntries(std::int32_t userId) {
  Write([&](SqlConnection& db, BucketDeltas& deltas) {
    LockUser(db, userId);
    // The boards one by one, each found with one step along the ordering index, and the row
    // by its primary key (an index of scores by player would cost every score post another
    // page write at a random place on PostgreSQL).
    std::optional<std::int64_t> board;
    while (true) {
      auto next = board ? db.Exec("SELECT MIN(board) FROM scores WHERE board > $1", {*board})
                        : db.Exec("SELECT MIN(board) FROM scores");
      if (next.rows.empty() || std::holds_alternative<std::nullptr_t>(next.rows[0][0])) break;
      board = SqlInt(next.rows[0][0]);
      auto gone = db.Exec("DELETE FROM scores WHERE board = $1 AND user_id = $2 RETURNING score",
                          {*board, std::int64_t{userId}});
      for (const auto& r : gone.rows) {
        AddToBuckets(deltas, static_cast<int>(*board), static_cast<std::int32_t>(SqlInt(r[0])),
                     ShardOf(userId), -1);
      }
    }
    return 0;
  });
}

std::optional<RankKey> SqlStorage::KeyOf(int board, std::int32_t userId) {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec("SELECT score, reached_at FROM scores WHERE board = $1 AND user_id = $2",
                    {std::int64_t{board}, std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return RankKey{static_cast<std::int32_t>(SqlInt(r.rows[0][0])), SqlInt(r.rows[0][1]), userId};
}

std::int64_t SqlStorage::CountHigher(int board, std::int32_t score) {
  if (score < 0) score = 0;
  const std::vector<SqlValue> params = CountHigherParams(board, score);
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec(CountHigherSql(), params);
  return r.rows.empty() ? 0 : SqlInt(r.rows[0][0]);
}

std::optional<Standing> SqlStorage::StandingOf(int board, std::int32_t userId) {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec(StandingSql(), {std::int64_t{board}, std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return Standing{{static_cast<std::int32_t>(SqlInt(r.rows[0][0])), SqlInt(r.rows[0][1]), userId},
                  SqlInt(r.rows[0][2])};
}

std::vector<RankRow> SqlStorage::RowsAfter(int board, const std::optional<RankKey>& from, int limit) {
  SqlSessionPool::Lease db(pool_);
  if (limit <= 0) return {};
  if (!from) {
    return ToRows(
        db->Exec(kRowColumns + "WHERE s.board = $1 ORDER BY s.score DESC, s.reached_at, s.user_id LIMIT $2",
                 {std::int64_t{board}, std::int64_t{limit}}));
  }
  // Split at the score so that each half is one plain range of the ordering index.
  auto rows = ToRows(
      db->Exec(kRowColumns + "WHERE s.board = $1 AND s.score = $2 AND (s.reached_at, s.user_id) > ($3, $4) "
                             "ORDER BY s.reached_at, s.user_id LIMIT $5",
               {std::int64_t{board}, std::int64_t{from->score}, from->reachedAtMs, std::int64_t{from->userId},
                std::int64_t{limit}}));
  if (static_cast<int>(rows.size()) < limit) {
    auto lower = ToRows(db->Exec(kRowColumns + "WHERE s.board = $1 AND s.score < $2 "
                                               "ORDER BY s.score DESC, s.reached_at, s.user_id LIMIT $3",
                                 {std::int64_t{board}, std::int64_t{from->score},
                                  std::int64_t{limit - static_cast<int>(rows.size())}}));
    rows.insert(rows.end(), lower.begin(), lower.end());
  }
  return rows;
}

std::vector<RankRow> SqlStorage::RowsBefore(int board, const RankKey& from, int limit) {
  SqlSessionPool::Lease db(pool_);
  if (limit <= 0) return {};
  auto rows = ToRows(
      db->Exec(kRowColumns + "WHERE s.board = $1 AND s.score = $2 AND (s.reached_at, s.user_id) < ($3, $4) "
                             "ORDER BY s.reached_at DESC, s.user_id DESC LIMIT $5",
               {std::int64_t{board}, std::int64_t{from.score}, from.reachedAtMs, std::int64_t{from.userId},
                std::int64_t{limit}}));
  if (static_cast<int>(rows.size()) < limit) {
    auto higher =
        ToRows(db->Exec(kRowColumns + "WHERE s.board = $1 AND s.score > $2 "
                                      "ORDER BY s.score, s.reached_at DESC, s.user_id DESC LIMIT $3",
                        {std::int64_t{board}, std::int64_t{from.score},
                         std::int64_t{limit - static_cast<int>(rows.size())}}));
    rows.insert(rows.end(), higher.begin(), higher.end());
  }
  return rows;
}

void SqlStorage::FillNames(std::vector<RankRow>& rows) {
  if (rows.empty()) return;
  // The ids as one bound value: a JSON array for SQLite, an array literal for PostgreSQL.
  std::string ids;
  for (const auto& row : rows) ids += (ids.empty() ? "" : ",") + std::to_string(row.key.userId);
  const bool sqlite = dialect_ == SqlDialect::Sqlite;
  SqlSessionPool::Lease db(pool_);
  auto r = sqlite ? db->Exec("SELECT id, name FROM users WHERE id IN (SELECT value FROM json_each($1))",
                             {"[" + ids + "]"})
                  : db->Exec("SELECT id, name FROM users WHERE id = ANY(CAST($1 AS INTEGER[]))",
                             {"{" + ids + "}"});
  std::unordered_map<std::int64_t, std::string> names;
  for (auto& found : r.rows) names.emplace(SqlInt(found[0]), SqlText(found[1]));
  for (auto& row : rows) {
    auto it = names.find(row.key.userId);
    row.name = it == names.end() ? std::string() : it->second;
  }
}

void SqlStorage::InSnapshot(const std::function<void()>& body) {
  if (pool_.PinnedHere()) {
    body();
    return;
  }
  SqlSessionPool::Lease db(pool_);
  db->Exec(dialect_ == SqlDialect::Sqlite ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  pool_.Pin(*db);
  try {
    body();
  } catch (...) {
    pool_.Unpin();
    try {
      db->Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  pool_.Unpin();
  db->Exec("COMMIT");
}

void SqlStorage::AddGift(std::int32_t userId, const std::string& code, std::int32_t tickets,
                         std::int64_t nowMs) {
  Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("INSERT INTO gifts(user_id, code, tickets, created_at) VALUES($1, $2, $3, $4)",
                       {std::int64_t{userId}, code, std::int64_t{tickets}, nowMs});
      },
      false);
}

std::optional<Gift> SqlStorage::WaitingGift(std::int32_t userId) {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec(
      "SELECT id, user_id, code, tickets, created_at FROM gifts "
      "WHERE user_id = $1 AND taken_at IS NULL ORDER BY id LIMIT 1",
      {std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return ToGift(r.rows[0]);
}

std::optional<Gift> SqlStorage::TakeGift(std::int32_t userId, std::int64_t nowMs) {
  return Write([&](SqlConnection& db, BucketDeltas&) -> std::optional<Gift> {
    auto r = db.Exec(
        "SELECT id, user_id, code, tickets, created_at FROM gifts "
        "WHERE user_id = $1 AND taken_at IS NULL ORDER BY id LIMIT 1",
        {std::int64_t{userId}});
    if (r.rows.empty()) return std::nullopt;
    Gift gift = ToGift(r.rows[0]);
    // The second condition makes a racing request that read the same row update nothing.
    auto done =
        db.Exec("UPDATE gifts SET taken_at = $2 WHERE id = $1 AND taken_at IS NULL", {gift.id, nowMs});
    if (done.changes != 1) return std::nullopt;
    return gift;
  });
}

std::vector<Gift> SqlStorage::ListWaitingGifts(std::optional<std::int32_t> userId) {
  SqlSessionPool::Lease db(pool_);
  SqlResult r = userId ? db->Exec(
                             "SELECT id, user_id, code, tickets, created_at FROM gifts "
                             "WHERE user_id = $1 AND taken_at IS NULL ORDER BY id",
                             {std::int64_t{*userId}})
                       : db->Exec(
                             "SELECT id, user_id, code, tickets, created_at FROM gifts "
                             "WHERE taken_at IS NULL ORDER BY id");
  std::vector<Gift> gifts;
  for (const auto& row : r.rows) gifts.push_back(ToGift(row));
  return gifts;
}

bool SqlStorage::RememberRand(const std::string& rand, std::int64_t nowMs, std::int64_t notBeforeMs) {
  return Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec(kRememberRandSql, {rand, nowMs, notBeforeMs}).changes == 1;
      },
      false);
}

void SqlStorage::HoldRand(const std::string& rand, std::int64_t nowMs, std::int64_t notBeforeMs) {
  tHeld = {this, {rand, nowMs, notBeforeMs}};
}

bool SqlStorage::SettleRand() {
  if (tHeld.owner != this) return true;
  try {
    // An empty write: the rand it takes along is all it stores.
    Write([](SqlConnection&, BucketDeltas&) { return 0; }, false);
  } catch (const ReplayedRand&) {
    return false;
  }
  return true;
}

void SqlStorage::DropRand() {
  if (tHeld.owner == this) tHeld = {};
}

std::int64_t SqlStorage::PruneRands(std::int64_t notBeforeMs) {
  return Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("DELETE FROM seen_rands WHERE seen_at < $1", {notBeforeMs}).changes;
      },
      false);
}

void SqlStorage::Import(const std::vector<ImportRow>& rows, std::int64_t nowMs, ImportIds ids) {
  if (rows.empty()) return;
  std::vector<std::vector<std::int64_t>> table;
  table.reserve(rows.size());
  for (const auto& r : rows) {
    if (r.score < 0 || r.userId <= 0) throw StorageError("bad import row");
    table.push_back({r.board, r.userId, r.score, r.reachedAtMs});
  }
  Write(
      [&](SqlConnection& db, BucketDeltas&) {
        if (dialect_ == SqlDialect::Postgres) {
          // Score posts lock their rows and then the count rows in order; the import would
          // take both in its own order and deadlock with them. It waits for the posts under
          // way instead (scores first, so a post waiting for nothing but the counts can
          // finish), and new posts wait for it.
          db.ExecScript("LOCK TABLE scores, rank_counts IN SHARE ROW EXCLUSIVE MODE");
        }
        // Ids above those handed out so far belong to the players still to come: one imported
        // there would move new ids past it (or, near the top, leave none). Into an empty
        // database, the import brings the players of the server before, and new ids follow
        // them, as long as at least a billion are left.
        const std::int64_t highest = SqlInt(db.Exec("SELECT COALESCE(MAX(id), 0) FROM users").rows.at(0).at(0));
        const std::int64_t ceiling =
            ids == ImportIds::Any ? INT32_MAX : highest > 0 ? highest : kMaxFirstImportedId;
        for (const auto& r : rows) {
          if (r.userId > ceiling) {
            throw StorageError("user id " + std::to_string(r.userId) +
                               (highest > 0 ? " was never handed out (new ids go on from " + std::to_string(highest) +
                                                  ")"
                                            : " leaves too few ids for new players (at most " +
                                                  std::to_string(kMaxFirstImportedId) + ")"));
          }
        }
        db.ExecScript(kImportTable);
        db.ExecScript("DELETE FROM import_rows");
        db.CopyRows("import_rows", {"board", "user_id", "score", "reached_at"}, table);
        db.Exec(
            "INSERT INTO users(id, created_at) SELECT DISTINCT user_id, CAST($1 AS BIGINT) FROM import_rows "
            "WHERE true ON CONFLICT(id) DO NOTHING",
            {nowMs});
        db.ExecScript(
            "INSERT INTO scores(board, user_id, score, reached_at) "
            "SELECT board, user_id, score, reached_at FROM import_rows WHERE true "
            "ON CONFLICT(board, user_id) DO UPDATE SET score = excluded.score, "
            "reached_at = excluded.reached_at");
        // Rebuilding the counts of the touched boards is cheaper than a delta per row.
        RebuildCounts(db, "board IN (SELECT DISTINCT board FROM import_rows)", shards_);
        // The id sequence stays where it was, unless the import brought the first players.
        if (dialect_ == SqlDialect::Postgres && (highest == 0 || ids == ImportIds::Any)) {
          db.ExecScript(
              "SELECT setval(pg_get_serial_sequence('users', 'id'), "
              "GREATEST((SELECT MAX(id) FROM users), 1))");
        }
        db.ExecScript("DELETE FROM import_rows");
        return 0;
      },
      true, true);
}

// ---- The replay queue ----

namespace {
const char* const kReplayColumns =
    "SELECT id, user_id, state, uploaded_at, done_at, attempts, kind, course, stage, claimed, score, run_id, "
    "boardable, reason FROM replays ";

ReplayRow ToReplayRow(const SqlRow& r) {
  ReplayRow row;
  row.id = SqlInt(r[0]);
  row.userId = static_cast<std::int32_t>(SqlInt(r[1]));
  row.state = static_cast<ReplayState>(SqlInt(r[2]));
  row.uploadedAtMs = SqlInt(r[3]);
  row.doneAtMs = SqlInt(r[4]);
  row.attempts = static_cast<int>(SqlInt(r[5]));
  row.result.verified = row.state == ReplayState::Verified;
  row.result.kind = SqlText(r[6]);
  row.result.course = static_cast<int>(SqlInt(r[7]));
  row.result.stage = static_cast<int>(SqlInt(r[8]));
  row.result.claimed = static_cast<std::int32_t>(SqlInt(r[9]));
  row.result.score = static_cast<std::int32_t>(SqlInt(r[10]));
  row.result.runId = SqlText(r[11]);
  row.result.boardable = SqlInt(r[12]) != 0;
  row.result.reason = SqlText(r[13]);
  return row;
}
}  // namespace

std::optional<std::int64_t> SqlStorage::EnqueueReplay(std::int32_t userId, const std::string& record,
                                                      std::int64_t nowMs, std::int64_t maxWaiting) {
  return Write([&](SqlConnection& db, BucketDeltas&) -> std::optional<std::int64_t> {
    // Approximate across servers on PostgreSQL (two may count at once), exact on SQLite: a
    // bound on the queue, not an accounting.
    const auto waiting = db.Exec("SELECT COUNT(*) FROM replays WHERE state IN (0, 1)");
    if (!waiting.rows.empty() && SqlInt(waiting.rows[0][0]) >= maxWaiting) return std::nullopt;
    auto r = db.Exec("INSERT INTO replays(user_id, record, uploaded_at) VALUES($1, $2, $3) RETURNING id",
                     {std::int64_t{userId}, record, nowMs});
    return r.rows.empty() ? 0 : SqlInt(r.rows[0][0]);
  });
}

std::optional<ReplayJob> SqlStorage::TakeReplay(std::int64_t nowMs, std::int64_t staleBeforeMs) {
  return Write([&](SqlConnection& db, BucketDeltas&) -> std::optional<ReplayJob> {
    // A worker that stopped (its server killed) left its records taken: they wait again.
    db.Exec("UPDATE replays SET state = 0 WHERE state = 1 AND taken_at < $1", {staleBeforeMs});
    // On PostgreSQL every server's workers take from the same queue: a row another worker is
    // taking is skipped rather than waited for, so each record goes to one worker.
    const std::string pick = dialect_ == SqlDialect::Postgres
                                 ? "SELECT id FROM replays WHERE state = 0 ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED"
                                 : "SELECT id FROM replays WHERE state = 0 ORDER BY id LIMIT 1";
    auto r = db.Exec("UPDATE replays SET state = 1, taken_at = $1, attempts = attempts + 1 WHERE id = (" + pick +
                         ") RETURNING id, user_id, record, attempts",
                     {nowMs});
    if (r.rows.empty()) return std::nullopt;
    ReplayJob job;
    job.id = SqlInt(r.rows[0][0]);
    job.userId = static_cast<std::int32_t>(SqlInt(r.rows[0][1]));
    job.record = SqlText(r.rows[0][2]);
    job.attempts = static_cast<int>(SqlInt(r.rows[0][3]));
    return job;
  });
}

void SqlStorage::ReleaseReplay(std::int64_t id) {
  Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("UPDATE replays SET state = 0 WHERE id = $1 AND state = 1", {id}).changes;
      },
      false);
}

void SqlStorage::FinishReplay(std::int64_t id, const ReplayResult& result, std::int64_t nowMs) {
  Write([&](SqlConnection& db, BucketDeltas& deltas) {
    auto owner = db.Exec(
        "UPDATE replays SET state = $2, done_at = $3, kind = $4, course = $5, stage = $6, claimed = $7, "
        "score = $8, run_id = $9, boardable = $10, reason = $11 WHERE id = $1 RETURNING user_id",
        {id, std::int64_t{static_cast<int>(result.verified ? ReplayState::Verified : ReplayState::Rejected)}, nowMs,
         result.kind, std::int64_t{result.course}, std::int64_t{result.stage}, std::int64_t{result.claimed},
         std::int64_t{result.score}, result.runId, std::int64_t{result.boardable ? 1 : 0}, result.reason});
    if (owner.rows.empty() || !result.verified || !result.boardable) return 0;
    const auto userId = static_cast<std::int32_t>(SqlInt(owner.rows[0][0]));
    if (result.kind == "hoops") {
      return EnterScoresIn(db, userId, {{VerifiedBoard(kHoop9Board), result.score}}, nowMs, deltas);
    }
    if (result.course < 1 || result.course > kCourseCount || result.stage < 1 || result.stage > kStagesPerCourse)
      return 0;
    std::vector<ScoreEntry> entries = {{VerifiedBoard(StageBoard(result.course, result.stage)), result.score}};
    // The run's stages as last played (a paid retry of a stage replaces it): all three
    // verified make a verified course result.
    std::map<int, std::int32_t> stages;
    for (const auto& r : db.Exec("SELECT stage, score FROM replays WHERE user_id = $1 AND run_id = $2 AND kind = "
                                 "'course' AND course = $3 AND state = 2 AND boardable = 1 ORDER BY id",
                                 {std::int64_t{userId}, result.runId, std::int64_t{result.course}})
                            .rows)
      stages[static_cast<int>(SqlInt(r[0]))] = static_cast<std::int32_t>(SqlInt(r[1]));
    if (stages.size() == kStagesPerCourse) {
      std::int64_t sum = 0;
      for (const auto& [stage, score] : stages) sum += score;
      entries.push_back({VerifiedBoard(CourseBoard(result.course)), static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX))});
    }
    int improved = EnterScoresIn(db, userId, entries, nowMs, deltas);
    if (stages.size() != kStagesPerCourse) return improved;
    // The verified total is the sum of the verified course bests.
    std::int64_t total = 0;
    for (const auto& r : db.Exec("SELECT score FROM scores WHERE user_id = $1 AND board >= $2 AND board <= $3",
                                 {std::int64_t{userId}, std::int64_t{VerifiedBoard(CourseBoard(1))},
                                  std::int64_t{VerifiedBoard(CourseBoard(kCourseCount))}})
                            .rows)
      total += SqlInt(r[0]);
    improved += EnterScoresIn(db, userId,
                              {{VerifiedBoard(kTotalBoard), static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX))}},
                              nowMs, deltas);
    return improved;
  });
}

std::vector<ReplayRow> SqlStorage::ReplaysOf(std::int32_t userId) {
  SqlSessionPool::Lease db(pool_);
  std::vector<ReplayRow> rows;
  for (const auto& r :
       db->Exec(std::string(kReplayColumns) + "WHERE user_id = $1 ORDER BY id", {std::int64_t{userId}}).rows)
    rows.push_back(ToReplayRow(r));
  return rows;
}

std::optional<ReplayJob> SqlStorage::ReplayById(std::int64_t id) {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec("SELECT id, user_id, record, attempts FROM replays WHERE id = $1", {id});
  if (r.rows.empty()) return std::nullopt;
  return ReplayJob{SqlInt(r.rows[0][0]), static_cast<std::int32_t>(SqlInt(r.rows[0][1])), SqlText(r.rows[0][2]),
                   static_cast<int>(SqlInt(r.rows[0][3]))};
}

std::int64_t SqlStorage::WaitingReplays() {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec("SELECT COUNT(*) FROM replays WHERE state IN (0, 1)");
  return r.rows.empty() ? 0 : SqlInt(r.rows[0][0]);
}

std::int64_t SqlStorage::OldestWaitingReplayMs() {
  SqlSessionPool::Lease db(pool_);
  auto r = db->Exec("SELECT MIN(uploaded_at) FROM replays WHERE state IN (0, 1)");
  if (r.rows.empty() || std::holds_alternative<std::nullptr_t>(r.rows[0][0])) return 0;
  return SqlInt(r.rows[0][0]);
}

}  // namespace server
