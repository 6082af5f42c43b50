#include "server/SqlStorage.h"

#include <chrono>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace server {
namespace {

// A count row covers the scores of one range (score >> shift) at one of eight levels, shifts 4,
// 8, ..., 32, which cover every non-negative 32-bit score; its sixteen sub-ranges are the
// ranges of the level below (the last holds single scores). Column a<j> counts the players in
// sub-ranges j to 15 (a0 would be them all, which no rank needs).
constexpr int kBucketLevels = 8;
constexpr int kBucketBits = 4;
constexpr int kSubRanges = 1 << kBucketBits;
constexpr int LevelShift(int k) {
  return (k + 1) * kBucketBits;
}

// The range of a level, and the sub-range in it, as SQL on an integer expression. Shifted as
// 64 bits: a 32-bit integer shifted by 32 is not 0 everywhere.
std::string RangeSql(const std::string& score, int k) {
  return "(CAST(" + score + " AS BIGINT) >> " + std::to_string(LevelShift(k)) + ")";
}
std::string SubRangeSql(const std::string& score, int k) {
  return "((CAST(" + score + " AS BIGINT) >> " + std::to_string(LevelShift(k) - kBucketBits) + ") & " +
         std::to_string(kSubRanges - 1) + ")";
}

// "a1 INTEGER NOT NULL DEFAULT 0, ..., a15 ...": the count columns, for the schema.
std::string CountColumnsSql(const std::string& type) {
  std::string sql;
  for (int j = 1; j < kSubRanges; ++j) sql += "a" + std::to_string(j) + " " + type + " NOT NULL DEFAULT 0, ";
  return sql;
}

// The players of a count row above sub-range `sub` (an SQL expression), from its columns.
std::string AboveSql(const std::string& sub) {
  std::string sql = "CASE " + sub;
  for (int j = 1; j < kSubRanges; ++j)
    sql += " WHEN " + std::to_string(j - 1) + " THEN a" + std::to_string(j);
  return sql + " ELSE 0 END";
}
// SQLite: write-ahead log frames (pages) between two starts of the log from its beginning,
// some 1 GB at the default page size. Each start pauses the writer (see the checkpointer);
// at 1M players and 64 connections of score posts this is one pause in 3-4 s.
constexpr int kLogFrames = 262144;
// A checkpoint pass this short leaves little for the writer's pause at a log restart; after
// this many longer ones the writer pauses anyway.
constexpr auto kShortPass = std::chrono::milliseconds(8);
constexpr int kCatchUpPasses = 6;

// A session pinned by InSnapshot for the reads of this thread.
struct Pin {
  const void* owner = nullptr;
  SqlConnection* session = nullptr;
};
thread_local Pin tPin;

// Remembers a rand; a row older than the window is an expired entry not pruned yet and counts
// as unseen. $1 the rand, $2 now, $3 the start of the window.
const char* const kRememberRandSql =
    "INSERT INTO seen_rands(rand, seen_at) VALUES($1, $2) ON CONFLICT(rand) "
    "DO UPDATE SET seen_at = excluded.seen_at WHERE seen_rands.seen_at < $3";

const std::string kSqliteSchema = R"(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  os TEXT NOT NULL DEFAULT '', device TEXT NOT NULL DEFAULT '', lang_jp INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, last_login_at INTEGER NOT NULL DEFAULT 0,
  play_cnt INTEGER NOT NULL DEFAULT 0, tickets INTEGER NOT NULL DEFAULT 0,
  login_count INTEGER NOT NULL DEFAULT 0, secret_hash TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS scores(
  board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), score INTEGER NOT NULL,
  reached_at INTEGER NOT NULL, PRIMARY KEY(user_id, board)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_order ON scores(board, score DESC, reached_at, user_id);
DROP INDEX IF EXISTS scores_user;
CREATE TABLE IF NOT EXISTS rank_counts(
  board INTEGER NOT NULL, lvl INTEGER NOT NULL, bucket INTEGER NOT NULL, shard INTEGER NOT NULL,
  )" + CountColumnsSql("INTEGER") +
                                  R"(PRIMARY KEY(board, lvl, bucket, shard)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS gifts(
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
  code TEXT NOT NULL, tickets INTEGER NOT NULL, created_at INTEGER NOT NULL, taken_at INTEGER);
CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts(user_id, taken_at, id);
CREATE TABLE IF NOT EXISTS seen_rands(rand TEXT PRIMARY KEY, seen_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS seen_rands_age ON seen_rands(seen_at);
)";

// SQLite keeps a player's rows on all boards side by side (one page for all five rows of a
// score post, not one each); the tables of servers before that had them by board first.
const char* const kSqliteScoresByPlayer = R"(
CREATE TABLE scores_by_player(
  board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), score INTEGER NOT NULL,
  reached_at INTEGER NOT NULL, PRIMARY KEY(user_id, board)) WITHOUT ROWID;
INSERT INTO scores_by_player(board, user_id, score, reached_at)
  SELECT board, user_id, score, reached_at FROM scores ORDER BY user_id, board;
DROP TABLE scores;
ALTER TABLE scores_by_player RENAME TO scores;
CREATE INDEX scores_order ON scores(board, score DESC, reached_at, user_id);
)";

// Several server processes may start against one database at once; the advisory lock keeps
// their CREATE statements from racing.
const std::string kPostgresSchema = R"(
BEGIN;
SELECT pg_advisory_xact_lock(876501);
CREATE TABLE IF NOT EXISTS users(
  id SERIAL PRIMARY KEY,
  os TEXT NOT NULL DEFAULT '', device TEXT NOT NULL DEFAULT '', lang_jp INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL, last_login_at BIGINT NOT NULL DEFAULT 0,
  play_cnt BIGINT NOT NULL DEFAULT 0, tickets BIGINT NOT NULL DEFAULT 0,
  login_count BIGINT NOT NULL DEFAULT 0, secret_hash TEXT NOT NULL DEFAULT '');
ALTER TABLE users ADD COLUMN IF NOT EXISTS secret_hash TEXT NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS scores(
  board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), score INTEGER NOT NULL,
  reached_at BIGINT NOT NULL, PRIMARY KEY(board, user_id));
CREATE INDEX IF NOT EXISTS scores_order ON scores(board, score DESC, reached_at, user_id);
DROP INDEX IF EXISTS scores_user;
CREATE TABLE IF NOT EXISTS rank_counts(
  board INTEGER NOT NULL, lvl INTEGER NOT NULL, bucket BIGINT NOT NULL, shard INTEGER NOT NULL,
  )" + CountColumnsSql("BIGINT") + R"(PRIMARY KEY(board, lvl, bucket, shard));
CREATE TABLE IF NOT EXISTS gifts(
  id BIGSERIAL PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  code TEXT NOT NULL, tickets INTEGER NOT NULL, created_at BIGINT NOT NULL, taken_at BIGINT);
CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts(user_id, taken_at, id);
CREATE TABLE IF NOT EXISTS seen_rands(rand TEXT PRIMARY KEY, seen_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS seen_rands_age ON seen_rands(seen_at);
COMMIT;
)";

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

// (players above the score in its range at the first level) + (the second) + ... as one
// statement: $1 is the board, $2k and $2k+1 the range of level k and the score's sub-range in it.
std::string BuildCountHigherSql() {
  std::string sql = "SELECT CAST(";
  for (int k = 0; k < kBucketLevels; ++k) {
    if (k) sql += " + ";
    sql += "(SELECT COALESCE(SUM(" + AboveSql("CAST($" + std::to_string(3 + 2 * k) + " AS INTEGER)") +
           "), 0) FROM rank_counts WHERE board = $1 AND lvl = " + std::to_string(LevelShift(k)) +
           " AND bucket = $" + std::to_string(2 + 2 * k) + ")";
  }
  return sql + " AS BIGINT)";
}

const std::string kCountHigherSql = BuildCountHigherSql();

// The player's score and time, and the same sum with the ranges taken from that score: $1 is
// the board, $2 the player.
std::string BuildStandingSql() {
  std::string sql = "SELECT s.score, s.reached_at, CAST(";
  for (int k = 0; k < kBucketLevels; ++k) {
    if (k) sql += " + ";
    sql += "(SELECT COALESCE(SUM(" + AboveSql(SubRangeSql("s.score", k)) +
           "), 0) FROM rank_counts c WHERE c.board = $1 AND c.lvl = " + std::to_string(LevelShift(k)) +
           " AND c.bucket = " + RangeSql("s.score", k) + ")";
  }
  return sql + " AS BIGINT) FROM scores s WHERE s.board = $1 AND s.user_id = $2";
}

const std::string kStandingSql = BuildStandingSql();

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

void AddToBuckets(BucketDeltas& deltas, int board, std::int32_t score, int shard, std::int64_t delta) {
  for (int k = 0; k < kBucketLevels; ++k) {
    const int shift = LevelShift(k);
    const auto sub = static_cast<std::size_t>((static_cast<std::int64_t>(score) >> (shift - kBucketBits)) &
                                              (kSubRanges - 1));
    deltas[{board, shift, static_cast<std::int64_t>(score) >> shift, shard}][sub] += delta;
  }
}

void AddDeltas(BucketDeltas& into, const BucketDeltas& from) {
  for (const auto& [key, change] : from) {
    auto& sum = into[key];
    for (int i = 0; i < kSubRanges; ++i) sum[i] += change[i];
  }
}

// The changes of one count row ($1-$4 its key, $5.. the changes of a1..): added to the row,
// which `upsert` makes when missing; without it the statement changes nothing then.
std::string BuildApplyCountsSql(bool upsert) {
  std::string columns, values, sums;
  for (int j = 1; j < kSubRanges; ++j) {
    const std::string a = "a" + std::to_string(j);
    columns += ", " + a;
    values += ", $" + std::to_string(4 + j);
    sums += std::string(j > 1 ? ", " : "") + a + " = rank_counts." + a +
            (upsert ? " + excluded." + a : " + $" + std::to_string(4 + j));
  }
  if (!upsert) {
    return "UPDATE rank_counts SET " + sums + " WHERE board = $1 AND lvl = $2 AND bucket = $3 AND shard = $4";
  }
  return "INSERT INTO rank_counts(board, lvl, bucket, shard" + columns + ") VALUES($1, $2, $3, $4" + values +
         ") ON CONFLICT(board, lvl, bucket, shard) DO UPDATE SET " + sums;
}

const std::string kUpsertCountsSql = BuildApplyCountsSql(true);
const std::string kUpdateCountsSql = BuildApplyCountsSql(false);

// Applied in key order, so two transactions touching the same rows lock them in the same order
// and cannot deadlock. A row whose counts do not change is not written: a player moving within
// the lowest sub-range of a range (or leaving or joining it) changes no count of that range.
//
// With one writer (SQLite) nothing can make the row between an update that finds none and the
// insert after it; for the rows that exist, which are most, that is one lookup instead of the
// two of an insert that conflicts and then updates.
void ApplyBuckets(SqlConnection& db, const BucketDeltas& deltas, bool oneWriter) {
  std::vector<SqlValue> params(4 + kSubRanges - 1);
  for (const auto& [key, change] : deltas) {
    auto [board, lvl, bucket, shard] = key;
    params[0] = std::int64_t{board};
    params[1] = std::int64_t{lvl};
    params[2] = bucket;
    params[3] = std::int64_t{shard};
    std::int64_t above = 0;
    bool changed = false;
    for (int j = kSubRanges - 1; j >= 1; --j) {
      above += change[j];
      params[3 + j] = above;
      changed = changed || above != 0;
    }
    if (!changed) continue;
    if (!oneWriter || db.Exec(kUpdateCountsSql, params).changes == 0) db.Exec(kUpsertCountsSql, params);
  }
}

}  // namespace

class SqlStorage::Lease {
 public:
  explicit Lease(SqlStorage& owner) : owner_(owner) {
    if (tPin.owner == &owner) {
      session_ = tPin.session;
    } else {
      session_ = owner.Acquire();
      owned_ = true;
    }
  }
  ~Lease() {
    if (owned_) owner_.Release(session_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  SqlConnection& operator*() const { return *session_; }
  SqlConnection* operator->() const { return session_; }

 private:
  SqlStorage& owner_;
  SqlConnection* session_ = nullptr;
  bool owned_ = false;
};

struct SqlStorage::QueuedWrite {
  std::function<void(SqlConnection&, BucketDeltas&)> body;
  std::optional<HeldRand> rand;  // remembered before the body, in the same savepoint
  bool countsFirst = false;      // it counts from the stored scores: earlier count changes go in first
  std::exception_ptr error;
  std::uint64_t batch = 0;  // the number of the batch that commits it
};

SqlStorage::SqlStorage(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> sessions)
    : dialect_(dialect), shards_(dialect == SqlDialect::Postgres ? 8 : 1), sessions_(std::move(sessions)) {
  if (sessions_.empty()) throw StorageError("no database sessions");
  for (auto& s : sessions_) idle_.push_back(s.get());
  CreateSchema();
  if (dialect_ == SqlDialect::Sqlite && sessions_.size() > 1) {
    // The writer keeps a session of its own: its page cache stays valid from one batch to the
    // next (a session that another one wrote behind drops its cache and reads the pages of the
    // last batches back from the log), and so does its mapping of the file.
    writerSession_ = idle_.back();
    idle_.pop_back();
  }
  if (dialect_ == SqlDialect::Sqlite) writer_ = std::thread([this] { RunWriter(); });
  if (dialect_ == SqlDialect::Sqlite && sessions_.size() > 1) {
    // SQLite folds the write-ahead log back into the file in the writer that crosses the
    // threshold, which stalled score posts for as long as the checkpoint's two syncs took. Here
    // a background thread does it; the sessions keep a far threshold as a fallback.
    //
    // The writer still syncs once whenever the log starts over from its beginning (so that a
    // power cut cannot mix old and new log frames), and every page written since the last sync
    // goes out with it: under a busy disk that held all writes for 150-250 ms, several times a
    // second. Flushing the log in the background every 10 ms, and checkpointing every 50 ms,
    // leaves each of those syncs little to write (at 1M players and 64 connections of score
    // posts the p99 went from about 200 ms to about 85 ms on a disk shared with four builds).
    //
    // The log can only start over once a checkpoint has caught up with every batch, and under
    // steady writes the background ones never quite do: the writer's own checkpoint at the
    // threshold did, right after a commit, so the batch just committed waited for its two
    // syncs, and at 1M players it came every half second (score posts write some 20 pages
    // each). Now the log runs to kLogFrames, and then the writer, between two batches and with
    // nothing of its last batch waiting, folds in what the background pass just left and starts
    // the log over: one pause every few seconds of full load instead of two a second.
    //
    // That pause took 70-95 ms at 1M players, mostly in the sync of the file: SQLite syncs it
    // only in a pass that folds in the whole log, so the pages of every pass since the last
    // restart went out then. Once the log is full, the checkpointer now syncs the file itself
    // and runs its passes back to back, so the writer's pass has little left to fold in and
    // write (20-50 ms; see also SqliteFileSystem).
    for (auto& s : sessions_) s->ExecScript("PRAGMA wal_autocheckpoint=" + std::to_string(2 * kLogFrames));
    checkpointer_ = std::thread([this] { RunCheckpointer(); });
  }
}

void SqlStorage::RunCheckpointer() {
  using std::chrono::steady_clock;
  std::unique_lock lock(checkpointMutex_);
  std::uint64_t flushed = 0, checkpointed = 0;
  // Once the log is full, passes run back to back, each folding in what came during the one
  // before, for as long as they get shorter; the writer then pauses for what the last one left.
  int catchingUp = 0;  // passes run since the log was found full
  steady_clock::duration lastPass{};
  for (int round = 1; !checkpointWake_.wait_for(lock, std::chrono::milliseconds(catchingUp ? 0 : 10),
                                                [this] { return stopping_; });
       ++round) {
    lock.unlock();
    try {
      const std::uint64_t written = batchesCommitted_;
      const bool checkpoint = catchingUp || (round % 5 == 0 && written != checkpointed);
      if (written != flushed || checkpoint) {
        Lease db(*this);
        if (!catchingUp && written != flushed) db->FlushLog();  // a pass with frames to fold syncs the log
        flushed = written;
        if (checkpoint) {
          const auto passStart = steady_clock::now();
          auto pass = db->Exec("PRAGMA wal_checkpoint(PASSIVE)");  // busy, log frames, folded
          const auto took = steady_clock::now() - passStart;
          checkpointed = written;
          const bool full =
              pass.rows.size() == 1 && pass.rows[0].size() == 3 && SqlInt(pass.rows[0][1]) >= kLogFrames;
          const bool littleLeft =
              took < kShortPass || (catchingUp && took >= lastPass) || catchingUp >= kCatchUpPasses;
          if (!full) {
            catchingUp = 0;
          } else {
            // SQLite syncs the file only in the pass that folds in the whole log: every page the
            // passes since the last restart wrote would go out in that sync, in the writer's pause.
            db->SyncFile();
            if (!littleLeft) {
              ++catchingUp;
              lastPass = took;
            } else {
              catchingUp = 0;
              {
                std::lock_guard writing(writeMutex_);
                logFull_ = true;
              }
              writeQueued_.notify_one();
            }
          }
        }
      }
    } catch (const std::exception&) {
      // busy or failing: the next round, or the fallback threshold, does it
      catchingUp = 0;
    }
    lock.lock();
  }
}

SqlStorage::~SqlStorage() {
  {
    std::lock_guard lock(writeMutex_);
    stopWriting_ = true;
  }
  writeQueued_.notify_one();
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

void SqlStorage::CreateSchema() {
  Lease db(*this);
  db->ExecScript(dialect_ == SqlDialect::Sqlite ? kSqliteSchema : kPostgresSchema);
  if (dialect_ == SqlDialect::Sqlite) {
    // Databases made before players had secrets lack the column (PostgreSQL adds it above).
    auto column = db->Exec("SELECT 1 FROM pragma_table_info('users') WHERE name = 'secret_hash'");
    if (column.rows.empty())
      db->ExecScript("ALTER TABLE users ADD COLUMN secret_hash TEXT NOT NULL DEFAULT ''");
  }
  // Databases from before the sharded counts kept them in score_buckets: count once from the
  // scores, under a lock so that servers starting together do not both count. Copying the
  // scores of an older SQLite file to their new table goes under the same lock, with the check
  // of their players off (they are the rows that were there; DROP TABLE would otherwise delete
  // the old rows one by one, checking each).
  const bool sqlite = dialect_ == SqlDialect::Sqlite;
  if (sqlite) db->ExecScript("PRAGMA foreign_keys=OFF");
  db->ExecScript(sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    if (!sqlite) db->Exec("SELECT pg_advisory_xact_lock(876502)");
    if (sqlite &&
        !db->Exec("SELECT 1 FROM pragma_table_info('scores') WHERE pk = 1 AND name = 'board'").rows.empty()) {
      db->ExecScript(kSqliteScoresByPlayer);
    }
    if (db->Exec("SELECT 1 FROM rank_counts LIMIT 1").rows.empty() &&
        !db->Exec("SELECT 1 FROM scores LIMIT 1").rows.empty()) {
      RebuildCounts(*db, "true");
    }
    db->ExecScript("DROP TABLE IF EXISTS score_counts; DROP TABLE IF EXISTS score_buckets");
    db->ExecScript("COMMIT");
  } catch (...) {
    try {
      db->ExecScript("ROLLBACK");
    } catch (...) {
    }
    if (sqlite) db->ExecScript("PRAGMA foreign_keys=ON");
    throw;
  }
  if (sqlite) db->ExecScript("PRAGMA foreign_keys=ON");
}

SqlConnection* SqlStorage::Acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty(); });
  SqlConnection* session = idle_.back();
  idle_.pop_back();
  return session;
}

void SqlStorage::Release(SqlConnection* session) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(session);
  }
  available_.notify_one();
}

template <typename F>
auto SqlStorage::Write(F&& body, bool transaction, bool countsFirst) {
  using Result = decltype(body(std::declval<SqlConnection&>(), std::declval<BucketDeltas&>()));
  if (dialect_ == SqlDialect::Sqlite) {
    // The writer may need the session this thread holds for its snapshot.
    if (tPin.owner == this) throw StorageError("a write inside a read snapshot");
    std::optional<Result> result;
    QueuedWrite write;
    write.rand = TakeHeldRand(this);
    write.countsFirst = countsFirst;
    write.body = [&](SqlConnection& db, BucketDeltas& deltas) { result.emplace(body(db, deltas)); };
    Queue(write);
    if (write.error) std::rethrow_exception(write.error);
    return std::move(*result);
  }
  const std::optional<HeldRand> rand = TakeHeldRand(this);
  Lease db(*this);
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

void SqlStorage::Queue(QueuedWrite& write) {
  {
    std::lock_guard lock(writeMutex_);
    if (stopWriting_) throw StorageError("storage is closing");
    write.batch = batchesTaken_ + 1;  // the writer takes the queue under this lock
    writeQueue_.push_back(&write);
    if (writeQueue_.size() == 1) writeQueued_.notify_one();
  }
  std::atomic<std::uint64_t>& done = batchesDone_[write.batch % 2];
  for (std::uint64_t seen = done.load(std::memory_order_acquire); seen < write.batch;
       seen = done.load(std::memory_order_acquire)) {
    done.wait(seen, std::memory_order_acquire);
  }
}

void SqlStorage::RunWriter() {
  std::vector<QueuedWrite*> batch;
  std::unique_lock lock(writeMutex_);
  while (true) {
    writeQueued_.wait(lock, [&] { return stopWriting_ || logFull_ || !writeQueue_.empty(); });
    if (logFull_) {
      logFull_ = false;
      lock.unlock();
      StartLogOver();
      lock.lock();
      continue;
    }
    if (writeQueue_.empty()) return;  // stopping, and nothing left to write
    batch.clear();
    batch.swap(writeQueue_);
    const std::uint64_t number = ++batchesTaken_;
    lock.unlock();
    CommitBatch(batch);
    ++batchesCommitted_;
    // One wake-up for the whole batch, and none for the writes queued behind it, which wait on
    // the other counter. From here on a write's owner may leave: nothing of it is touched again.
    std::atomic<std::uint64_t>& done = batchesDone_[number % 2];
    done.store(number, std::memory_order_release);
    done.notify_all();
    lock.lock();
  }
}

void SqlStorage::StartLogOver() {
  try {
    std::optional<Lease> lease;
    SqlConnection& db = writerSession_ ? *writerSession_ : *lease.emplace(*this);
    db.ExecScript("PRAGMA wal_checkpoint(PASSIVE)");
  } catch (const std::exception&) {
    // busy: the checkpointer asks again after its next pass
  }
}

void SqlStorage::CommitBatch(const std::vector<QueuedWrite*>& batch) {
  try {
    std::optional<Lease> lease;
    SqlConnection& db = writerSession_ ? *writerSession_ : *lease.emplace(*this);
    const std::int64_t pagesBefore = db.PagesWritten();
    db.Exec("BEGIN IMMEDIATE");
    try {
      BucketDeltas deltas;
      for (QueuedWrite* w : batch) {
        if (w->countsFirst) {
          ApplyBuckets(db, deltas, true);
          deltas.clear();
        }
        db.Exec("SAVEPOINT one_write");
        try {
          BucketDeltas own;
          if (w->rand) w->rand->RememberIn(db);
          w->body(db, own);
          db.Exec("RELEASE one_write");
          AddDeltas(deltas, own);
        } catch (...) {
          w->error = std::current_exception();
          db.Exec("ROLLBACK TO one_write");
          db.Exec("RELEASE one_write");
        }
      }
      ApplyBuckets(db, deltas, true);
      db.Exec("COMMIT");
      logPages_ += db.PagesWritten() - pagesBefore;
    } catch (...) {
      try {
        db.Exec("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
  } catch (...) {
    // Nothing of the batch is committed: every write in it failed.
    for (QueuedWrite* w : batch) w->error = std::current_exception();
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
  Lease db(*this);
  return !db->Exec("SELECT 1 FROM users WHERE id = $1", {std::int64_t{userId}}).rows.empty();
}

std::optional<std::string> SqlStorage::SecretHashOf(std::int32_t userId) {
  Lease db(*this);
  auto r = db->Exec("SELECT secret_hash FROM users WHERE id = $1", {std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return SqlText(r.rows[0][0]);
}

bool SqlStorage::AdoptSecret(std::int32_t userId, const std::string& secretHash) {
  if (secretHash.empty()) return false;
  // The condition makes a second, racing adoption change nothing.
  return Write(
      [&](SqlConnection& db, BucketDeltas&) {
        return db.Exec("UPDATE users SET secret_hash = $2 WHERE id = $1 AND secret_hash = ''",
                       {std::int64_t{userId}, secretHash})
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
  Lease db(*this);
  auto r = db->Exec("SELECT score, reached_at FROM scores WHERE board = $1 AND user_id = $2",
                    {std::int64_t{board}, std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return RankKey{static_cast<std::int32_t>(SqlInt(r.rows[0][0])), SqlInt(r.rows[0][1]), userId};
}

std::int64_t SqlStorage::CountHigher(int board, std::int32_t score) {
  if (score < 0) score = 0;
  std::vector<SqlValue> params{std::int64_t{board}};
  for (int k = 0; k < kBucketLevels; ++k) {
    const int shift = LevelShift(k);
    params.emplace_back(static_cast<std::int64_t>(score) >> shift);  // the range of this level
    params.emplace_back((static_cast<std::int64_t>(score) >> (shift - kBucketBits)) &
                        (kSubRanges - 1));  // ... and the score's sub-range in it
  }
  Lease db(*this);
  auto r = db->Exec(kCountHigherSql, params);
  return r.rows.empty() ? 0 : SqlInt(r.rows[0][0]);
}

std::optional<Standing> SqlStorage::StandingOf(int board, std::int32_t userId) {
  Lease db(*this);
  auto r = db->Exec(kStandingSql, {std::int64_t{board}, std::int64_t{userId}});
  if (r.rows.empty()) return std::nullopt;
  return Standing{{static_cast<std::int32_t>(SqlInt(r.rows[0][0])), SqlInt(r.rows[0][1]), userId},
                  SqlInt(r.rows[0][2])};
}

std::vector<RankRow> SqlStorage::RowsAfter(int board, const std::optional<RankKey>& from, int limit) {
  Lease db(*this);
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
  Lease db(*this);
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
  Lease db(*this);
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
  if (tPin.owner == this) {
    body();
    return;
  }
  Lease db(*this);
  db->Exec(dialect_ == SqlDialect::Sqlite ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  tPin = {this, &*db};
  try {
    body();
  } catch (...) {
    tPin = {};
    try {
      db->Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  tPin = {};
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
  Lease db(*this);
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
  Lease db(*this);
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

void SqlStorage::RebuildCounts(SqlConnection& db, const std::string& boards) {
  db.ExecScript("DELETE FROM rank_counts WHERE " + boards);
  const std::string shard = "user_id % " + std::to_string(shards_);
  for (int k = 0; k < kBucketLevels; ++k) {
    const std::string range = RangeSql("score", k), sub = SubRangeSql("score", k);
    std::string columns, counts;
    for (int j = 1; j < kSubRanges; ++j) {
      columns += ", a" + std::to_string(j);
      counts += ", SUM(CASE WHEN sub >= " + std::to_string(j) + " THEN n ELSE 0 END)";
    }
    // The players of each sub-range first, then the sums over them. Ranges whose players all
    // sit in their lowest sub-range count no one above anyone and get no row.
    db.ExecScript("INSERT INTO rank_counts(board, lvl, bucket, shard" + columns + ") SELECT board, " +
                  std::to_string(LevelShift(k)) + ", bucket, shard" + counts + " FROM (SELECT board, " +
                  range + " AS bucket, " + sub + " AS sub, " + shard +
                  " AS shard, COUNT(*) AS n FROM scores WHERE " + boards + " GROUP BY board, " + range +
                  ", " + sub + ", " + shard + ") AS subs GROUP BY board, bucket, shard HAVING MAX(sub) > 0");
  }
}

void SqlStorage::Import(const std::vector<ImportRow>& rows, std::int64_t nowMs) {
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
        RebuildCounts(db, "board IN (SELECT DISTINCT board FROM import_rows)");
        if (dialect_ == SqlDialect::Postgres) {
          db.ExecScript(
              "SELECT setval(pg_get_serial_sequence('users', 'id'), "
              "GREATEST((SELECT MAX(id) FROM users), 1))");
        }
        db.ExecScript("DELETE FROM import_rows");
        return 0;
      },
      true, true);
}

}  // namespace server
