#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Work that runs alongside the frame loop (HTTP transfers, downloads, decoding). The loop steps
// every job once per frame on the main thread; a step must never block. A job reports
// completion by returning true from Step(), after which it is destroyed. Its completion callback
// (if it has one) runs inside that last Step(), so it runs on the main thread too.
class AsyncJob {
 public:
  virtual ~AsyncJob() = default;
  // Advance the work without blocking. Return true when finished.
  virtual bool Step() = 0;
  // The job is being dropped before it finished: release its resources, run no callback.
  virtual void Abandon() {}
};

using JobId = std::uint64_t;

class JobRunner {
 public:
  JobRunner() = default;
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;
  ~JobRunner();

  JobId Add(std::unique_ptr<AsyncJob> job);
  // Runs `call` once on the main thread, on a frame after the one that added it (an answer that
  // is known at once still arrives the way every other answer does: later).
  JobId AddCall(std::function<void()> call);
  // Abandon one job; false when it already finished.
  bool Cancel(JobId id);
  void CancelAll();
  bool IsRunning(JobId id) const;
  std::size_t Count() const { return jobs_.size(); }
  // One step of every job; jobs added during the step run from the next frame on.
  void StepAll();

 private:
  struct Entry {
    JobId id;
    std::unique_ptr<AsyncJob> job;
    bool cancelled = false;
  };
  std::vector<Entry> jobs_;
  JobId nextId_ = 1;
  JobId stepping_ = 0;
};

}  // namespace engine
