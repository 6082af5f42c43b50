#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"

namespace app {

struct ScreenshotRequest {
  double time = 0.0;
  std::string file;
};

struct SafeArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Everything the command line can set. Defaults are a normal windowed run.
struct AppOptions {
  bool headless = false;
  bool virtualClock = false;
  bool fullscreen = false;
  int fps = 0;         // 0: the game's target frame rate
  double seconds = 0;  // 0: run until closed
  std::string dataDir;
  std::string settingsFile;
  std::string lang;  // "", "en" or "ja"
  int screenWidth = 540;
  int screenHeight = 960;
  std::optional<SafeArea> safeArea;
  std::optional<engine::DateTime> clockStart;
  std::string scriptFile;
  std::string dumpStateFile;
  std::vector<ScreenshotRequest> screenshots;
  std::string frameStatsFile;  // --frame-stats
  std::string replayDir;       // --replay-dir: where the replay records of scored plays go
  std::optional<int> msaa;     // --msaa: samples, overriding the renderer's choice and the setting
  std::string start;           // --start, as given: the game reads and checks it
  bool bot = false;            // a bot plays the stages through the pointer
  std::string adsFile;         // --ads: how the ad and consent SDKs behave
  std::string region;          // --region: "eea" or "other", for this run
  std::string logLevel;         // --log-level: error, warning, info (default) or debug
  bool help = false;
  bool version = false;

  // The manual clock drives headless and virtual-clock runs.
  bool manualClock() const { return headless || virtualClock; }
};

struct ParseResult {
  AppOptions options;
  std::string error;  // empty when the command line was fine
};

ParseResult ParseAppOptions(const std::vector<std::string>& args);
std::string AppUsage();

}  // namespace app
