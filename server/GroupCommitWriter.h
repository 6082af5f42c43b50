#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Metrics.h"
#include "server/RankCounts.h"
#include "server/SqlSessionPool.h"
#include "server/ThreadAffinity.h"

namespace server {

class ErrorLog;

// SQLite has one writer at a time. Every write goes to one thread that takes everything queued
// by then and commits it in one transaction: a commit per batch instead of one per request, and
// no request thread waiting in SQLite's busy handler, which sleeps up to 100 ms between tries.
// Each write of a batch runs in a savepoint, so that a failing one fails alone; the count rows
// they all touch are written once, at the end.
class GroupCommitWriter {
 public:
  struct Write {
    std::function<void(SqlConnection&, BucketDeltas&)> body;
    bool countsFirst = false;  // it counts from the stored scores: earlier count changes go in first
    std::exception_ptr error;  // set when it failed
    std::uint64_t batch = 0;   // the number of the batch that commits it
  };

  // `own`: a session the writer keeps for itself (its page cache stays valid from one batch to
  // the next), or null to lease one from `pool` per batch. A failed log restart goes to `log`.
  GroupCommitWriter(SqlSessionPool& pool, SqlConnection* own, ErrorLog& log);
  // Commits what is queued, then stops.
  ~GroupCommitWriter();
  GroupCommitWriter(const GroupCommitWriter&) = delete;
  GroupCommitWriter& operator=(const GroupCommitWriter&) = delete;

  // Waits until the writer thread has committed (or failed) `write`; throws StorageError once
  // the writer is stopping.
  void Run(Write& write);
  // Between two batches, fold the rest of the write-ahead log into the file so that the next
  // batch writes the log from its beginning again (the checkpointer asks once the log is full).
  void StartLogOverSoon();

  // Batches committed so far (the checkpointer's sign of work).
  std::uint64_t batchesCommitted() const { return batchesCommitted_.load(); }
  // Pages the committed writes have put into the write-ahead log so far.
  std::int64_t logPages() const { return logPages_.load(); }
  // Writes queued for the next batch now.
  std::size_t Queued();
  // Seconds from a batch's BEGIN to its COMMIT (or failure), and how many writes it held.
  const Histogram& batchSeconds() const { return batchSeconds_; }
  const Histogram& batchWrites() const { return batchWrites_; }

 private:
  void RunWriter();
  void CommitBatch(const std::vector<Write*>& batch);
  void StartLogOver();

  SqlSessionPool& pool_;
  SqlConnection* const own_;
  ErrorLog& log_;
  ThreadAffinity writerThread_;
  std::mutex mutex_;  // guards the queue, batchesTaken_, stopping_ and logFull_
  std::condition_variable queued_;
  std::vector<Write*> queue_;
  std::uint64_t batchesTaken_ = 0;
  // The number of the last batch committed (or failed), odd ones in [1], even ones in [0]: a
  // write waits on its own batch's counter only, without the mutex, so the writer wakes the
  // whole batch at once and no one queues behind it for the lock on the way out.
  std::atomic<std::uint64_t> batchesDone_[2] = {0, 0};
  bool stopping_ = false;
  bool logFull_ = false;
  std::atomic<std::uint64_t> batchesCommitted_{0};
  std::atomic<std::int64_t> logPages_{0};
  Histogram batchSeconds_{Histogram::Latencies()};
  Histogram batchWrites_{{1, 2, 4, 8, 16, 32, 64, 128, 256}};
  std::thread thread_;
};

}  // namespace server
