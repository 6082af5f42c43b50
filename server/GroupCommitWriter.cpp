#include "server/GroupCommitWriter.h"

#include <chrono>
#include <optional>

#include "server/ErrorLog.h"
#include "server/Storage.h"

namespace server {

GroupCommitWriter::GroupCommitWriter(SqlSessionPool& pool, SqlConnection* own, ErrorLog& log)
    : pool_(pool), own_(own), log_(log) {
  thread_ = std::thread([this] {
    writerThread_.Claim();
    RunWriter();
  });
}

GroupCommitWriter::~GroupCommitWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void GroupCommitWriter::Run(Write& write) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw StorageError("storage is closing");
    write.batch = batchesTaken_ + 1;  // the writer takes the queue under this lock
    queue_.push_back(&write);
    if (queue_.size() == 1) queued_.notify_one();
  }
  std::atomic<std::uint64_t>& done = batchesDone_[write.batch % 2];
  for (std::uint64_t seen = done.load(std::memory_order_acquire); seen < write.batch;
       seen = done.load(std::memory_order_acquire)) {
    done.wait(seen, std::memory_order_acquire);
  }
}

std::size_t GroupCommitWriter::Queued() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void GroupCommitWriter::StartLogOverSoon() {
  {
    std::lock_guard lock(mutex_);
    logFull_ = true;
  }
  queued_.notify_one();
}

void GroupCommitWriter::RunWriter() {
  std::vector<Write*> batch;
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [&] { return stopping_ || logFull_ || !queue_.empty(); });
    if (logFull_) {
      logFull_ = false;
      lock.unlock();
      StartLogOver();
      lock.lock();
      continue;
    }
    if (queue_.empty()) return;  // stopping, and nothing left to write
    batch.clear();
    batch.swap(queue_);
    const std::uint64_t number = ++batchesTaken_;
    lock.unlock();
    const auto started = std::chrono::steady_clock::now();
    CommitBatch(batch);
    batchSeconds_.Observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    batchWrites_.Observe(static_cast<double>(batch.size()));
    ++batchesCommitted_;
    // One wake-up for the whole batch, and none for the writes queued behind it, which wait on
    // the other counter. From here on a write's owner may leave: nothing of it is touched again.
    std::atomic<std::uint64_t>& done = batchesDone_[number % 2];
    done.store(number, std::memory_order_release);
    done.notify_all();
    lock.lock();
  }
}

void GroupCommitWriter::StartLogOver() {
  writerThread_.Check("starting the write-ahead log over");
  try {
    std::optional<SqlSessionPool::Lease> lease;
    SqlConnection& db = own_ ? *own_ : *lease.emplace(pool_);
    db.ExecScript("PRAGMA wal_checkpoint(PASSIVE)");
  } catch (const std::exception& e) {
    // (A pass that another one blocks says so in its row, not by failing.) The checkpointer
    // asks again after its next pass.
    log_.Report("starting the write-ahead log over failed", e.what());
  }
}

void GroupCommitWriter::CommitBatch(const std::vector<Write*>& batch) {
  writerThread_.Check("a batch of writes");
  try {
    std::optional<SqlSessionPool::Lease> lease;
    SqlConnection& db = own_ ? *own_ : *lease.emplace(pool_);
    const std::int64_t pagesBefore = db.PagesWritten();
    db.Exec("BEGIN IMMEDIATE");
    try {
      BucketDeltas deltas;
      for (Write* w : batch) {
        if (w->countsFirst) {
          ApplyBuckets(db, deltas, true);
          deltas.clear();
        }
        db.Exec("SAVEPOINT one_write");
        try {
          BucketDeltas own;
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
    for (Write* w : batch) w->error = std::current_exception();
  }
}

}  // namespace server
