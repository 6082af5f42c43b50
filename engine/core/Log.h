#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Log lines go to two places. stderr shows warnings and errors, and the development lines
// (debug, info) too until the game switches those off at start. The log file, when one is open,
// keeps every line at or above the chosen level, whatever the console shows. Nothing may depend
// on a line being written.
class Log {
 public:
  static void Write(LogLevel level, std::string_view message);
  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }

  // The development lines on stderr.
  static void SetEnabled(bool enabled);
  static bool Enabled();
  // Nothing anywhere: for fuzzers and tests that provoke errors on purpose.
  static void SetMuted(bool muted);
  // The lowest level written (default Info); stderr never goes below warnings once the
  // development lines are off.
  static void SetLevel(LogLevel level);
  static std::optional<LogLevel> ParseLevel(std::string_view name);

  // Appends to `path` from now on, creating its folder. A file that has grown past `maxBytes`
  // is moved to "<path>.1" (replacing an older one) and a new one started, at opening and while
  // writing. False when it cannot be opened; the lines then go to stderr only.
  static bool OpenFile(const std::string& path, std::uint64_t maxBytes = 1024 * 1024);
  static void CloseFile();
};

}  // namespace engine
