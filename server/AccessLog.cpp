/*
 * Appends one text line per request to a stdio stream that Open chooses and Reopen may swap.
 * Request formats its line before it takes the mutex, so threads queue for the write and flush
 * alone. The same mutex covers the swap, so no line goes to a stream that Reopen has just closed.
 * Until an Open succeeds, lines are dropped.
 */
#include "server/AccessLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace server {

bool AccessLog::Open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  path_ = path;
  // The "e" in the mode sets close-on-exec, so a program started by the server does not inherit
  // the log.
  std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "ae");
  if (!file) {
    error = "cannot open the access log " + path + ": " + std::strerror(errno);
    return false;
  }
  file_ = file;
  return true;
}

void AccessLog::Reopen() {
  std::lock_guard lock(mutex_);
  if (path_.empty() || path_ == "-") return;
  // The old file stays in use when the new one cannot be opened.
  if (std::FILE* file = std::fopen(path_.c_str(), "ae")) {
    if (file_) std::fclose(file_);
    file_ = file;
  }
}

AccessLog::~AccessLog() {
  if (file_ && file_ != stdout) std::fclose(file_);
}

void AccessLog::Request(std::string_view address, std::string_view method, std::string_view path, int status,
                        std::uint64_t bytes, double milliseconds, std::int32_t userId) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &utc);
  // The path has no control characters (the reader refuses them) but may have spaces.
  std::string shownPath(path);
  // Spaces separate the columns, so "/a b" is logged as "/a+b" and the status stays in its place.
  for (char& c : shownPath) c = c == ' ' ? '+' : c;
  char line[96];
  std::snprintf(line, sizeof line, "%s.%03dZ ", when, static_cast<int>(millis));
  std::string text = line;
  text += std::string(address) + " " + std::string(method) + " " + shownPath + " " + std::to_string(status) + " " +
          std::to_string(bytes);
  std::snprintf(line, sizeof line, " %.1f ", milliseconds);
  text += line;
  text += userId > 0 ? std::to_string(userId) : "-";
  text += '\n';
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushed per line, so an operator following the file sees each request at once.
  std::fflush(file_);
}

}  // namespace server
