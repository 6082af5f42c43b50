#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "server/SqlConnection.h"
#include "server/Storage.h"

namespace server {

enum class SqlDialect { Sqlite, Postgres };

// Changes to rank_counts by (board, level, range, shard): players joining (+) or leaving (-)
// each of the range's sixteen sub-ranges.
using BucketDeltas = std::map<std::tuple<int, int, std::int64_t, int>, std::array<std::int64_t, 16>>;

// The storage logic shared by SQLite and PostgreSQL: the same tables and the same statements
// over a small pool of sessions.
//
// Ranks come from rank_counts: for each score range at eight levels (score >> 4, >> 8, ...,
// >> 32) one row that counts the players above each of its sixteen sub-ranges. "How many
// players scored higher" adds one value of one row per level, so it reads eight rows whatever
// the number of players, instead of counting every row above the player; and a score post
// changes at most eight rows per board, most of them shared with other posts, of which only
// the first level's lie at random places.
class SqlStorage final : public Storage {
 public:
  SqlStorage(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> sessions);
  ~SqlStorage() override;

  std::int32_t CreateUser(const NewUser& user, std::int64_t nowMs) override;
  bool UserExists(std::int32_t userId) override;
  std::optional<std::string> SecretHashOf(std::int32_t userId) override;
  bool AdoptSecret(std::int32_t userId, const std::string& secretHash) override;
  void RecordLogin(std::int32_t userId, std::int64_t playCount, std::int64_t tickets,
                   std::int64_t nowMs) override;
  void SetName(std::int32_t userId, const std::string& name) override;
  int EnterScores(std::int32_t userId, const std::vector<ScoreEntry>& scores, std::int64_t nowMs) override;
  void DeleteEntries(std::int32_t userId) override;
  std::optional<RankKey> KeyOf(int board, std::int32_t userId) override;
  std::int64_t CountHigher(int board, std::int32_t score) override;
  std::optional<Standing> StandingOf(int board, std::int32_t userId) override;
  std::vector<RankRow> RowsAfter(int board, const std::optional<RankKey>& from, int limit) override;
  std::vector<RankRow> RowsBefore(int board, const RankKey& from, int limit) override;
  void FillNames(std::vector<RankRow>& rows) override;
  void InSnapshot(const std::function<void()>& body) override;
  void AddGift(std::int32_t userId, const std::string& code, std::int32_t tickets,
               std::int64_t nowMs) override;
  std::optional<Gift> WaitingGift(std::int32_t userId) override;
  std::optional<Gift> TakeGift(std::int32_t userId, std::int64_t nowMs) override;
  std::vector<Gift> ListWaitingGifts(std::optional<std::int32_t> userId) override;
  bool RememberRand(const std::string& rand, std::int64_t nowMs, std::int64_t notBeforeMs) override;
  void HoldRand(const std::string& rand, std::int64_t nowMs, std::int64_t notBeforeMs) override;
  bool SettleRand() override;
  void DropRand() override;
  std::int64_t PruneRands(std::int64_t notBeforeMs) override;
  void Import(const std::vector<ImportRow>& rows, std::int64_t nowMs) override;

  // SQLite: pages the committed writes have put into the write-ahead log so far (what load
  // runs weigh a score post by); 0 on PostgreSQL.
  std::int64_t LogPagesWritten() const { return logPages_; }

 private:
  class Lease;
  struct QueuedWrite;
  SqlConnection* Acquire();
  void Release(SqlConnection* session);
  // Runs body(session, deltas) as one atomic write and applies the count changes it put in
  // `deltas`. On SQLite it is queued for the writer thread and committed together with the
  // writes queued beside it; on PostgreSQL it is a transaction of its own, or, for a body of
  // one statement (`transaction` false), that statement on its own. A body that counts from
  // the stored scores (`countsFirst`) sees the count changes of the writes before it applied.
  // A rand this thread holds (HoldRand) is remembered first, in the same transaction.
  template <typename F>
  auto Write(F&& body, bool transaction = true, bool countsFirst = false);
  // SQLite: waits until the writer thread has committed (or failed) `write`.
  void Queue(QueuedWrite& write);
  void RunWriter();
  // Between two batches: folds the rest of the write-ahead log into the file, so that the
  // next batch writes the log from its beginning again.
  void StartLogOver();
  // SQLite with readers: syncs the write-ahead log every 10 ms and folds it into the file every
  // 50 ms, and asks the writer to start it over once it is full.
  void RunCheckpointer();
  // Every write of the batch in one transaction, each in a savepoint so that a failing one
  // fails alone; the count rows they all touch are written once, at the end.
  void CommitBatch(const std::vector<QueuedWrite*>& batch);
  void LockUser(SqlConnection& db, std::int32_t userId);
  int EnterScoresIn(SqlConnection& db, std::int32_t userId, const std::vector<ScoreEntry>& scores,
                    std::int64_t nowMs, BucketDeltas& deltas);
  // Counts again from the scores of the boards `boards` (an SQL condition on scores.board).
  void RebuildCounts(SqlConnection& db, const std::string& boards);
  // Which copy of the count rows a player's changes go to. On PostgreSQL the coarse ranges hold
  // most players, so one row per range would make every score post wait for the one before;
  // eight copies let eight go at once (ranks sum them). SQLite has one writer: one copy.
  int ShardOf(std::int32_t userId) const { return static_cast<int>(userId % shards_); }
  void CreateSchema();

  SqlDialect dialect_;
  int shards_ = 1;
  std::vector<std::unique_ptr<SqlConnection>> sessions_;
  std::vector<SqlConnection*> idle_;
  std::mutex mutex_;
  std::condition_variable available_;
  // SQLite has one writer at a time. Every write goes to one thread that takes everything
  // queued by then and commits it in one transaction: a commit per batch instead of one per
  // request, and no request thread waiting in SQLite's busy handler, which sleeps up to 100 ms
  // between tries.
  std::mutex writeMutex_;  // guards the queue, batchesTaken_, stopWriting_ and logFull_
  std::condition_variable writeQueued_;
  std::vector<QueuedWrite*> writeQueue_;
  std::uint64_t batchesTaken_ = 0;
  // The number of the last batch committed (or failed), odd ones in [1], even ones in [0]: a
  // write waits on its own batch's counter only, without the mutex, so the writer wakes the
  // whole batch at once and no one queues behind it for the lock on the way out.
  std::atomic<std::uint64_t> batchesDone_[2] = {0, 0};
  bool stopWriting_ = false;
  bool logFull_ = false;                    // the checkpointer asks the writer to let the log start over
  SqlConnection* writerSession_ = nullptr;  // SQLite with more than one session: the writer's
  std::thread writer_;
  std::atomic<std::uint64_t> batchesCommitted_{0};  // tells the checkpointer there is work
  std::atomic<std::int64_t> logPages_{0};
  std::thread checkpointer_;  // SQLite: folds the write-ahead log back in the background
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
};

}  // namespace server
