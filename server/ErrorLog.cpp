#include "server/ErrorLog.h"

#include <iostream>

namespace server {

void ErrorLog::Report(std::string_view what, std::string_view reason) {
  const std::int64_t now = clock_.NowMs();
  std::string line;
  {
    std::lock_guard lock(mutex_);
    auto it = seen_.find(what);
    if (it != seen_.end() && now - it->second.saidAtMs < kRepeatWindowMs) {
      ++it->second.repeats;
      return;
    }
    if (it == seen_.end()) it = seen_.emplace(std::string(what), Seen{}).first;
    line = "brondel-server: " + std::string(what) + ": " + std::string(reason);
    if (it->second.repeats > 0) line += " (and " + std::to_string(it->second.repeats) + " more since the last report)";
    it->second = {now, 0};
    // A server meets few distinct failures; past a thousand, one is forgotten to keep it small.
    if (seen_.size() > 1000) seen_.erase(seen_.begin());
  }
  Write(line + "\n");
}

void ErrorLog::Say(std::string_view text) {
  Write("brondel-server: " + std::string(text) + "\n");
}

void ErrorLog::Write(const std::string& line) {
  static std::mutex writing;  // one stream may back several logs
  std::lock_guard lock(writing);
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();
}

ErrorLog& ServerErrorLog() {
  // Never destroyed: a thread may still report while the process exits.
  static SystemClock* const clock = new SystemClock;
  static ErrorLog* const log = new ErrorLog(std::cerr, *clock);
  return *log;
}

}  // namespace server
