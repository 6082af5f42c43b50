#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace engine {

// Where the game's synced writes happen, so that no frame waits on the disk. A background
// writer runs everything it is handed on one thread of its own, one after another in the order
// it was handed over: a file replaced through it is atomic and durable as Files::WriteAtomic
// makes it (temporary, fsync, rename, fsync of the folder), and a newer content of a file that
// is still waiting takes the place of the older one in the queue, so a burst of saves costs one
// write and what was handed over after a save still finds the file at least that new.
// Drain waits until everything handed over so far is on disk; the writer drains before it goes
// and when the application goes to the background. An inline writer (headless runs) does
// every write at once, in the caller.
class DurableWriter : public EngineSystem {
 public:
  enum class Mode { Inline, Background };
  // The outcome of a write, told on the writer's thread (in the caller for an inline writer).
  using Done = std::function<void(bool ok)>;

  explicit DurableWriter(Mode mode = Mode::Inline);
  ~DurableWriter() override;
  DurableWriter(const DurableWriter&) = delete;
  DurableWriter& operator=(const DurableWriter&) = delete;

  bool inBackground() const { return thread_.joinable(); }

  // Replaces the file's content with `bytes` (mode applies to a new file). A write of the same
  // file that is still waiting gets these bytes in its place, and both dones hear the outcome.
  void WriteFile(std::string path, std::vector<std::uint8_t> bytes, unsigned mode = 0644, Done done = {});
  // Runs `job` after everything handed over before it. A job must not wait for the writer.
  void Post(std::function<void()> job);
  // Waits until everything handed over so far is done. Not to be called from a job.
  void Drain();

  void ApplicationPause(bool paused) override;

 private:
  struct Task {
    std::string path;  // empty for a job
    std::vector<std::uint8_t> bytes;
    unsigned mode = 0644;
    std::vector<Done> done;
    std::function<void()> job;
  };
  static void Execute(Task& task);
  void Enqueue(Task task);
  void Run();

  std::mutex mutex_;
  std::condition_variable handedOver_;
  std::condition_variable drained_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is there
};

}  // namespace engine
