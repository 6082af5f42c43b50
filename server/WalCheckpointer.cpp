#include "server/WalCheckpointer.h"

#include <chrono>
#include <exception>

#include "server/ErrorLog.h"
#include "server/GroupCommitWriter.h"
#include "server/SqlSessionPool.h"

namespace server {
namespace {

// A checkpoint pass this short leaves little for the writer's pause at a log restart; after
// this many longer ones the writer pauses anyway.
constexpr auto kShortPass = std::chrono::milliseconds(8);
constexpr int kCatchUpPasses = 6;

}  // namespace

WalCheckpointer::WalCheckpointer(SqlSessionPool& pool, GroupCommitWriter& writer, ErrorLog& log)
    : pool_(pool), writer_(writer), log_(log), thread_([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WalCheckpointer::Run() {
  using std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  std::uint64_t flushed = 0, checkpointed = 0;
  // Once the log is full, passes run back to back, each folding in what came during the one
  // before, for as long as they get shorter; the writer then pauses for what the last one left.
  int catchingUp = 0;  // passes run since the log was found full
  steady_clock::duration lastPass{};
  for (int round = 1;
       !wake_.wait_for(lock, std::chrono::milliseconds(catchingUp ? 0 : 10), [this] { return stopping_; });
       ++round) {
    lock.unlock();
    try {
      const std::uint64_t written = writer_.batchesCommitted();
      const bool checkpoint = catchingUp || (round % 5 == 0 && written != checkpointed);
      if (written != flushed || checkpoint) {
        SqlSessionPool::Lease db(pool_);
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
              writer_.StartLogOverSoon();
            }
          }
        }
      }
    } catch (const std::exception& e) {
      log_.Report("checkpointing the write-ahead log failed", e.what());
      catchingUp = 0;
    }
    lock.lock();
  }
}

}  // namespace server
