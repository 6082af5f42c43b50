#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "server/RankCounts.h"
#include "server/SqlConnection.h"
#include "server/SqlSchema.h"
#include "server/SqlSessionPool.h"
#include "server/Storage.h"

namespace server {

class ErrorLog;
class GroupCommitWriter;
class WalCheckpointer;

// The storage logic shared by SQLite and PostgreSQL: the same tables (SqlSchema) and the same
// statements over a small pool of sessions (SqlSessionPool), with ranks from the count rows
// (RankCounts). On SQLite every write goes through one thread that commits them in batches
// (GroupCommitWriter), and with readers beside it a background thread keeps the write-ahead
// log short (WalCheckpointer).
class SqlStorage final : public Storage {
 public:
  // Failures of the background work go to `log`.
  SqlStorage(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> sessions, ErrorLog& log);
  SqlStorage(SqlDialect dialect, std::vector<std::unique_ptr<SqlConnection>> sessions);
  ~SqlStorage() override;

  std::int32_t CreateUser(const NewUser& user, std::int64_t nowMs) override;
  bool UserExists(std::int32_t userId) override;
  std::optional<std::string> SecretHashOf(std::int32_t userId) override;
  bool AdoptSecret(std::int32_t userId, const std::string& secretHash) override;
  bool ResetSecret(std::int32_t userId) override;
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
  void Import(const std::vector<ImportRow>& rows, std::int64_t nowMs, ImportIds ids = ImportIds::Any) override;
  // The replay queue; on SQLite also the writer's queue, its batches and the pages they put into
  // the write-ahead log.
  void WriteMetrics(MetricsText& out) override;
  std::optional<std::int64_t> EnqueueReplay(std::int32_t userId, const std::string& record, std::int64_t nowMs,
                                            std::int64_t maxWaiting) override;
  std::optional<ReplayJob> TakeReplay(std::int64_t nowMs, std::int64_t staleBeforeMs) override;
  void FinishReplay(std::int64_t id, const ReplayResult& result, std::int64_t nowMs) override;
  void ReleaseReplay(std::int64_t id) override;
  std::vector<ReplayRow> ReplaysOf(std::int32_t userId) override;
  std::optional<ReplayJob> ReplayById(std::int64_t id) override;
  std::int64_t WaitingReplays() override;
  std::int64_t OldestWaitingReplayMs() override;

  // SQLite: pages the committed writes have put into the write-ahead log so far (what load
  // runs weigh a score post by); 0 on PostgreSQL.
  std::int64_t LogPagesWritten() const;

 private:
  // Runs body(session, deltas) as one atomic write and applies the count changes it put in
  // `deltas`. On SQLite it is queued for the writer thread and committed together with the
  // writes queued beside it; on PostgreSQL it is a transaction of its own, or, for a body of
  // one statement (`transaction` false), that statement on its own. A body that counts from
  // the stored scores (`countsFirst`) sees the count changes of the writes before it applied.
  // A rand this thread holds (HoldRand) is remembered first, in the same transaction.
  template <typename F>
  auto Write(F&& body, bool transaction = true, bool countsFirst = false);
  void LockUser(SqlConnection& db, std::int32_t userId);
  int EnterScoresIn(SqlConnection& db, std::int32_t userId, const std::vector<ScoreEntry>& scores,
                    std::int64_t nowMs, BucketDeltas& deltas);
  // Which copy of the count rows a player's changes go to. On PostgreSQL the coarse ranges hold
  // most players, so one row per range would make every score post wait for the one before;
  // eight copies let eight go at once (ranks sum them). SQLite has one writer: one copy.
  int ShardOf(std::int32_t userId) const { return static_cast<int>(userId % shards_); }

  SqlDialect dialect_;
  int shards_ = 1;
  SqlSessionPool pool_;
  std::unique_ptr<GroupCommitWriter> writer_;          // SQLite
  std::unique_ptr<WalCheckpointer> checkpointer_;      // SQLite with readers beside the writer
};

}  // namespace server
