/*
 * Filters each line by a mute flag and a minimum level, then appends it with a time stamp to a
 * size-limited file and may echo it to stderr. The three switches are atomics read without a lock,
 * while the file's state is touched only under its mutex. OpenFile stores the path and limit that
 * WriteToFile later uses to start a new file.
 */
#include "engine/core/Log.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {
std::atomic<bool> developmentLines{true};
std::atomic<bool> muted{false};
std::atomic<int> lowestLevel{static_cast<int>(LogLevel::Info)};

// The log file: written from the main thread and the workers alike.
struct LogFile {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::string path;
  std::uint64_t maxBytes = 0;
  std::uint64_t size = 0;
};
// Built on first use, so a line logged during static initialization still finds a constructed
// mutex.
LogFile& File() {
  static LogFile file;
  return file;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

// With the file's lock held.
bool OpenLocked(LogFile& f) {
  std::error_code error;
  const std::filesystem::path path(f.path);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  // On failure, as when no file exists yet, file_size returns the largest value, which passes the
  // comparison; the error test, evaluated after it, prevents the rename. With a limit of 1000, a
  // file of 1000 bytes moves and one of 999 stays.
  if (std::filesystem::file_size(path, error) >= f.maxBytes && !error)
    std::filesystem::rename(path, f.path + ".1", error);
  f.file = std::fopen(f.path.c_str(), "ae");
  if (!f.file) return false;
  struct stat st {};
  // Appending continues an existing file, so the count starts from its present length.
  f.size = ::fstat(::fileno(f.file), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

void WriteToFile(LogLevel level, std::string_view message) {
  LogFile& f = File();
  std::lock_guard lock(f.mutex);
  if (!f.file) return;
  // Checked before writing, so the last line may carry the file past the limit.
  if (f.size >= f.maxBytes) {
    std::fclose(f.file);
    // If reopening fails, the null pointer makes later calls return early instead of using a
    // closed handle.
    f.file = nullptr;
    if (!OpenLocked(f)) return;
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // The explicit length is needed because a string_view need not end in a null.
  const int n = std::fprintf(f.file, "%s %s %.*s\n", stamp, LevelName(level), static_cast<int>(message.size()),
                             message.data());
  std::fflush(f.file);
  if (n > 0) f.size += static_cast<std::uint64_t>(n);
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  if (muted.load(std::memory_order_relaxed)) return;
  const int lowest = lowestLevel.load(std::memory_order_relaxed);
  if (static_cast<int>(level) < lowest) return;
  WriteToFile(level, message);
  const bool console = level >= LogLevel::Warning || developmentLines.load(std::memory_order_relaxed);
  if (console)
    std::fprintf(stderr, "[brondel %s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                 message.data());
}

void Log::SetEnabled(bool enabled) {
  developmentLines.store(enabled, std::memory_order_relaxed);
}
bool Log::Enabled() {
  return developmentLines.load(std::memory_order_relaxed);
}
void Log::SetMuted(bool mute) {
  muted.store(mute, std::memory_order_relaxed);
}
void Log::SetLevel(LogLevel level) {
  lowestLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

std::optional<LogLevel> Log::ParseLevel(std::string_view name) {
  // Matching is exact: "warning" parses, "Warning" gives nullopt.
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (name == LevelName(level)) return level;
  return std::nullopt;
}

bool Log::OpenFile(const std::string& path, std::uint64_t maxBytes) {
  LogFile& f = File();
  std::lock_guard lock(f.mutex);
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
  f.path = path;
  f.maxBytes = maxBytes;
  return OpenLocked(f);
}

void Log::CloseFile() {
  LogFile& f = File();
  std::lock_guard lock(f.mutex);
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
}

}  // namespace engine
