#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace app {

// What one frame cost, as the frame-statistics file and the F3 overlay show it.
struct FrameSample {
  std::uint64_t frame = 0;
  double gameTime = 0;    // seconds
  double sinceStart = 0;  // ms from the process's start-up stamp to the end of this frame's present
  double wallMs = 0;      // the frame's work: input, engine frame, present (no pacing sleep)
  double cpuMs = 0;       // main-thread CPU time of the same span
  double logicMs = 0;
  double renderMs = 0;  // building and submitting the GL commands
  double presentMs = 0;
  int ballsInFlight = 0;
  std::string scene;  // active scene
};

// The summary of a run: percentiles of the frames' wall time against the frame budget.
struct FrameSummary {
  std::size_t frames = 0;
  double p50 = 0, p95 = 0, p99 = 0, max = 0;
  std::size_t overBudget = 0;
  double budgetMs = 0;
  double firstFrameMs = -1;  // since start-up, -1 when none came
  double firstMarkedFrameMs = -1;
  long peakRssKb = 0;
  std::string Line(const std::string& markedScene) const;
};

FrameSummary Summarise(const std::vector<double>& wallMs, double budgetMs);

// Keeps every frame's wall time, writes one CSV row per frame while the game runs and the summary
// line when it ends.
class FrameStats {
 public:
  FrameStats(std::string file, double budgetMs);
  ~FrameStats();
  FrameStats(const FrameStats&) = delete;
  FrameStats& operator=(const FrameStats&) = delete;

  // False with the reason when the file cannot be written.
  bool Open(std::string& error);
  void Add(const FrameSample& sample);
  // Appends the summary (as a comment line) and prints it on stderr; idempotent.
  void Finish();
  FrameSummary Summary() const;

  // The scene whose first frame the summary reports (the title).
  std::string markedScene;

 private:
  std::string file_;
  double budgetMs_;
  std::FILE* out_ = nullptr;
  std::vector<double> wallMs_;
  double firstFrameMs_ = -1, firstMarkedMs_ = -1;
  bool finished_ = false;
};

// Start-up stamp of this process (steady clock, ns): the kernel's process start time when it
// can be read, else the first call.
std::int64_t ProcessStartNanos();
// Main-thread CPU time in ns.
std::int64_t ThreadCpuNanos();
long PeakRssKb();

}  // namespace app
