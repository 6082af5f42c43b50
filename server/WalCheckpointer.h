#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace server {

class ErrorLog;
class GroupCommitWriter;
class SqlSessionPool;

// SQLite write-ahead log frames (pages) between two starts of the log from its beginning, some
// 1 GB at the default page size. Each start pauses the writer; at 1M players and 64
// connections of score posts this is one pause in 3-4 s.
inline constexpr int kLogFrames = 262144;

// SQLite with readers beside the writer: a background thread that syncs the write-ahead log
// every 10 ms, folds it into the file every 50 ms, and asks the writer to start it over once it
// is full.
//
// SQLite folds the write-ahead log back into the file in the writer that crosses the
// threshold, which stalled score posts for as long as the checkpoint's two syncs took. Here a
// background thread does it; the sessions keep a far threshold as a fallback.
//
// The writer still syncs once whenever the log starts over from its beginning (so that a power
// cut cannot mix old and new log frames), and every page written since the last sync goes out
// with it: under a busy disk that held all writes for 150-250 ms, several times a second.
// Flushing the log in the background every 10 ms, and checkpointing every 50 ms, leaves each
// of those syncs little to write (at 1M players and 64 connections of score posts the p99 went
// from about 200 ms to about 85 ms on a disk shared with four builds).
//
// The log can only start over once a checkpoint has caught up with every batch, and under
// steady writes the background ones never quite do: the writer's own checkpoint at the
// threshold did, right after a commit, so the batch just committed waited for its two syncs,
// and at 1M players it came every half second (score posts write some 20 pages each). Now the
// log runs to kLogFrames, and then the writer, between two batches and with nothing of its
// last batch waiting, folds in what the background pass just left and starts the log over: one
// pause every few seconds of full load instead of two a second.
//
// That pause took 70-95 ms at 1M players, mostly in the sync of the file: SQLite syncs it only
// in a pass that folds in the whole log, so the pages of every pass since the last restart went
// out then. Once the log is full, the checkpointer now syncs the file itself and runs its
// passes back to back, so the writer's pass has little left to fold in and write (20-50 ms;
// see also SqliteFileSystem).
//
// A pass that fails is logged (once a minute while it keeps failing) and tried again on the
// next round; the sessions' own threshold is the fallback meanwhile.
class WalCheckpointer {
 public:
  WalCheckpointer(SqlSessionPool& pool, GroupCommitWriter& writer, ErrorLog& log);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

 private:
  void Run();

  SqlSessionPool& pool_;
  GroupCommitWriter& writer_;
  ErrorLog& log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace server
