/*
 * Collects the cost of each frame, writes it as a CSV row and condenses the run into one summary
 * line. Open starts the file, Add takes one sample per frame, and Finish, called directly or by
 * the destructor, writes the summary. The wall times are also kept in memory, because percentiles
 * need the full set, so the summary works without an open file.
 */
#include "app/FrameStats.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace app {
namespace {
// Taken while the binary's statics are set up, before main: the earliest moment our own code
// sees, so start-up figures include everything the game does itself.
const std::int64_t startStamp =
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();

// The input must be in ascending order. With ten frames, p 0.95 gives rank ceil(9.5) = 10, the
// slowest frame, and p 0.50 gives rank 5. The clamp keeps the index inside the vector.
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  // Nearest rank: the smallest value with at least p of the frames at or below it.
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}
}  // namespace

std::int64_t ProcessStartNanos() {
  return startStamp;
}

// Counts only the calling thread's CPU time, so a difference makes sense only between two calls on
// the same thread.
std::int64_t ThreadCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A high-water mark that does not fall when memory is released. Linux reports it in kilobytes,
// which the division by 1024 in Line relies on.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

FrameSummary Summarise(const std::vector<double>& wallMs, double budgetMs) {
  FrameSummary s;
  s.budgetMs = budgetMs;
  s.frames = wallMs.size();
  if (wallMs.empty()) return s;
  std::vector<double> sorted = wallMs;
  std::sort(sorted.begin(), sorted.end());
  s.p50 = Percentile(sorted, 0.50);
  s.p95 = Percentile(sorted, 0.95);
  s.p99 = Percentile(sorted, 0.99);
  s.max = sorted.back();
  // upper_bound skips frames exactly on the budget: with 20, 30 and 40 ms against 30, one frame is
  // over.
  s.overBudget =
      static_cast<std::size_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), budgetMs));
  return s;
}

std::string FrameSummary::Line(const std::string& markedScene) const {
  // snprintf cuts off what does not fit, so a very long scene name shortens the line instead of
  // overrunning the buffer.
  char text[512];
  std::snprintf(
      text, sizeof text,
      "frames %zu, wall ms p50 %.2f p95 %.2f p99 %.2f max %.2f, over the %.1f ms budget %zu (%.1f%%), "
      "first frame %.1f ms, first %s frame %.1f ms, peak memory %.1f MB",
      frames, p50, p95, p99, max, budgetMs, overBudget,
      frames ? 100.0 * static_cast<double>(overBudget) / static_cast<double>(frames) : 0.0, firstFrameMs,
      markedScene.c_str(), firstMarkedFrameMs, static_cast<double>(peakRssKb) / 1024.0);
  return text;
}

FrameStats::FrameStats(std::string file, double budgetMs) : file_(std::move(file)), budgetMs_(budgetMs) {}

FrameStats::~FrameStats() {
  // Must come before fclose, as it still writes to the file.
  Finish();
  if (out_) std::fclose(out_);
}

bool FrameStats::Open(std::string& error) {
  out_ = std::fopen(file_.c_str(), "w");
  if (!out_) {
    error = "cannot write the frame statistics file '" + file_ + "'";
    return false;
  }
  // The start-up stamp on the steady clock lets a harness line the figures up with its own.
  std::fprintf(out_, "# start %lld ns\n", static_cast<long long>(startStamp));
  std::fputs(
      "frame,game_time_s,since_start_ms,wall_ms,cpu_ms,logic_ms,render_ms,present_ms,balls_in_flight,scene\n",
      out_);
  return true;
}

void FrameStats::Add(const FrameSample& f) {
  wallMs_.push_back(f.wallMs);
  // A negative value means not recorded yet, so only the first matching frame sets each of these.
  if (firstFrameMs_ < 0) firstFrameMs_ = f.sinceStart;
  if (firstMarkedMs_ < 0 && f.scene == markedScene) firstMarkedMs_ = f.sinceStart;
  if (out_)
    std::fprintf(out_, "%llu,%.4f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%s\n",
                 static_cast<unsigned long long>(f.frame), f.gameTime, f.sinceStart, f.wallMs, f.cpuMs,
                 f.logicMs, f.renderMs, f.presentMs, f.ballsInFlight, f.scene.c_str());
}

FrameSummary FrameStats::Summary() const {
  FrameSummary s = Summarise(wallMs_, budgetMs_);
  s.firstFrameMs = firstFrameMs_;
  s.firstMarkedFrameMs = firstMarkedMs_;
  s.peakRssKb = PeakRssKb();
  return s;
}

void FrameStats::Finish() {
  // Keeps the summary from being written twice when the destructor follows an explicit call.
  if (finished_) return;
  finished_ = true;
  const std::string line = Summary().Line(markedScene);
  if (out_) {
    std::fprintf(out_, "# summary: %s\n", line.c_str());
    std::fflush(out_);
  }
  std::fprintf(stderr, "brondel: %s\n", line.c_str());
}

}  // namespace app
