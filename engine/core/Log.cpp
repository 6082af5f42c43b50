/*
 * Writes one line per message to stderr, behind an on/off switch shared by the whole process.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {
std::atomic<bool> logEnabled{true};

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
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  // Relaxed order is enough, since the flag guards no other data.
  if (!logEnabled.load(std::memory_order_relaxed)) return;
  // The length is passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "[brondel %s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
               message.data());
}

void Log::SetEnabled(bool enabled) {
  logEnabled.store(enabled, std::memory_order_relaxed);
}
bool Log::Enabled() {
  return logEnabled.load(std::memory_order_relaxed);
}

}  // namespace engine
