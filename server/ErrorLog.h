#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "server/Clock.h"

namespace server {

// Where the server says what went wrong. Every line goes out whole, in one write under a lock,
// so failures on several threads never interleave into fragments. A failure that repeats (a
// disk full, a database gone) is said once per minute with the number of repeats in between,
// instead of once per request.
class ErrorLog {
 public:
  static constexpr std::int64_t kRepeatWindowMs = 60'000;

  ErrorLog(std::ostream& out, const Clock& clock) : out_(out), clock_(clock) {}
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  // "brondel-server: <what>: <reason>", unless `what` was said less than a minute ago.
  void Report(std::string_view what, std::string_view reason);
  // "brondel-server: <text>", always.
  void Say(std::string_view text);

 private:
  void Write(const std::string& line);

  struct Seen {
    std::int64_t saidAtMs = 0;
    std::int64_t repeats = 0;  // reports left out since
  };
  std::ostream& out_;
  const Clock& clock_;
  std::mutex mutex_;
  std::map<std::string, Seen, std::less<>> seen_;
};

// The process's log: standard error, on the system clock.
ErrorLog& ServerErrorLog();

}  // namespace server
