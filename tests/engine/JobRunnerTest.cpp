/*
 * Drives a JobRunner by hand with jobs that finish after a set number of steps. Each job reports
 * through a callback when it completes or through a flag when it is abandoned, so the tests can
 * tell the two endings apart.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/AsyncJob.h"

namespace {
struct CountdownJob : engine::AsyncJob {
  CountdownJob(int steps, std::function<void()> done, bool* abandoned = nullptr)
      : steps(steps), done(std::move(done)), abandoned(abandoned) {}
  bool Step() override {
    // A count of 2 returns false on the first step and completes on the second; a count of 1
    // completes on its first step.
    if (--steps > 0) return false;
    if (done) done();
    return true;
  }
  void Abandon() override {
    if (abandoned) *abandoned = true;
  }
  int steps;
  std::function<void()> done;
  bool* abandoned;
};
}  // namespace

TEST(JobRunner, JobsFinishCancelAndMayCancelEachOtherFromCallbacks) {
  engine::JobRunner runner;
  int finished = 0;
  bool abandoned = false, selfAbandoned = false;
  engine::JobId slow = runner.Add(std::make_unique<CountdownJob>(
      10, [&] { ++finished; }, &abandoned));
  // Its completion cancels the slow job and itself-by-id (already finishing), and adds a new job.
  engine::JobId quick = 0;
  // The callback captures quick by reference because the id is only known once Add has returned.
  quick = runner.Add(std::make_unique<CountdownJob>(
      2,
      [&] {
        ++finished;
        EXPECT_TRUE(runner.Cancel(slow));
        runner.Cancel(quick);
        runner.Add(std::make_unique<CountdownJob>(1, [&] { ++finished; }));
      },
      &selfAbandoned));
  runner.StepAll();
  EXPECT_EQ(runner.Count(), 2u);
  runner.StepAll();  // quick finishes here
  EXPECT_TRUE(abandoned);
  EXPECT_FALSE(selfAbandoned);
  EXPECT_FALSE(runner.IsRunning(slow));
  runner.StepAll();  // the job added by the callback
  // The two completions are quick and the job it added; slow was cancelled with steps still to go.
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(runner.Count(), 0u);
}

TEST(JobRunner, DroppingTheRunnerAbandonsWhatIsLeft) {
  bool abandoned = false;
  {
    engine::JobRunner runner;
    runner.Add(std::make_unique<CountdownJob>(5, nullptr, &abandoned));
    // One of five steps has run, so the job is unfinished when the runner goes out of scope.
    runner.StepAll();
  }
  EXPECT_TRUE(abandoned);
}
