#include "engine/core/AsyncJob.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

JobRunner::~JobRunner() {
  CancelAll();
}

JobId JobRunner::Add(std::unique_ptr<AsyncJob> job) {
  JobId id = nextId_++;
  jobs_.push_back({id, std::move(job)});
  return id;
}

namespace {

class CallJob final : public AsyncJob {
 public:
  CallJob(std::function<void()> call, bool skipFirstStep) : call_(std::move(call)), skip_(skipFirstStep) {}
  bool Step() override {
    if (skip_) {
      skip_ = false;
      return false;
    }
    if (call_) call_();
    return true;
  }

 private:
  std::function<void()> call_;
  bool skip_;
};

}  // namespace

JobId JobRunner::AddCall(std::function<void()> call) {
  // Added during the jobs' step, its first step is already on the next frame; added anywhere
  // else in a frame, its first step comes later in that same frame and must pass.
  return Add(std::make_unique<CallJob>(std::move(call), stepping_ == 0));
}

bool JobRunner::Cancel(JobId id) {
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == jobs_.end()) return false;
  if (it->id == stepping_) {  // cancelled from its own callback: dropped after its step
    it->cancelled = true;
    return true;
  }
  if (!it->job) return false;
  auto job = std::move(it->job);
  job->Abandon();
  return true;
}

void JobRunner::CancelAll() {
  auto jobs = std::move(jobs_);
  jobs_.clear();
  for (auto& e : jobs) {
    if (e.job) e.job->Abandon();
  }
}

bool JobRunner::IsRunning(JobId id) const {
  return std::any_of(jobs_.begin(), jobs_.end(), [this, id](const Entry& e) {
    return e.id == id && !e.cancelled && (e.job || e.id == this->stepping_);
  });
}

void JobRunner::StepAll() {
  // A completion callback may add or cancel jobs (even the one being stepped), so each job is
  // taken out of the list while it steps and put back by id only if it is still wanted.
  std::vector<JobId> ids;
  ids.reserve(jobs_.size());
  for (const auto& e : jobs_) ids.push_back(e.id);
  for (JobId id : ids) {
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == jobs_.end() || !it->job) continue;
    std::unique_ptr<AsyncJob> job = std::move(it->job);
    stepping_ = id;
    bool done = true;
    try {
      done = job->Step();
    } catch (const std::exception& e) {
      Log::Error(std::string("async job failed: ") + e.what());
    }
    stepping_ = 0;
    auto back = std::find_if(jobs_.begin(), jobs_.end(), [id](const Entry& e) { return e.id == id; });
    if (!done && back != jobs_.end() && !back->cancelled) {
      back->job = std::move(job);
    } else if (!done) {
      job->Abandon();
    }
  }
  std::erase_if(jobs_, [](const Entry& e) { return !e.job; });
}

}  // namespace engine
