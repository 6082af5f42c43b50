#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "My/Automation/Automation.h"
#include "My/Brondel.h"
#include "My/Scenes/Scenes.h"
#include "My/Script/Manager/BuildSettings.h"
#include "app/AppOptions.h"
#include "app/DesktopChecks.h"
#include "app/Host.h"
#ifdef __EMSCRIPTEN__
#include "app/BrowserLoop.h"
#endif
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/Folders.h"

#ifndef BRONDEL_VERSION
#define BRONDEL_VERSION "0.0.0"
#endif

namespace {
// Exit codes: 2 for a run that cannot start as asked, 3 for a data folder in use by another copy.
constexpr int kCannotStart = 2;
constexpr int kFolderInUse = 3;

int CannotStart(const std::string& why) {
  std::fprintf(stderr, "brondel: %s\n", why.c_str());
  return kCannotStart;
}

// What keeps the run from starting, checked before anything in the data folder is touched.
std::string StartProblem(const app::AppOptions& options) {
  if (std::string why = app::MissingDisplay(options); !why.empty()) return why;
  const std::string assets = engine::Folders::Detect().assets();
  if (!engine::Files::IsDirectory(assets))
    return "the game's assets are missing: " + assets + " is not a folder (set BRONDEL_ASSET_DIR)";
  if (!options.settingsFile.empty()) {
    std::string why;
    if (!BuildSettings::Read(options.settingsFile, why)) return why;
  }
  return {};
}

int FolderInUse(const app::AppOptions& options, const engine::FolderLock& lock, const std::string& folder) {
  const std::string holder = lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "";
  std::fprintf(stderr, "brondel: another copy of the game%s is using the data folder %s; this one stops\n",
               holder.c_str(), folder.c_str());
  if (!options.headless) {
    const bool jp = options.lang == "ja" || (options.lang.empty() && engine::Device::Detect().IsJapanese());
    app::ShowMessageBox("Brondel", jp ? "Brondel はすでに起動しています。\nデータフォルダ " + folder +
                                            " は別の Brondel が使用中です。"
                                      : "Brondel is already running.\nAnother copy uses the data folder " +
                                            folder + ".");
  }
  return kFolderInUse;
}
}  // namespace

// What a run holds, gone in reverse: the automation, the host and its engine, then the folder's lock.
struct Game {
  std::unique_ptr<engine::FolderLock> lock;
  std::unique_ptr<app::Host> host;
  std::unique_ptr<Automation> automation;
};

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseAppOptions(args);
  if (!parsed.error.empty()) return CannotStart(parsed.error);
  if (parsed.options.help) {
    std::fputs(app::AppUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::puts("brondel " BRONDEL_VERSION);
    return 0;
  }
  AutomationStart start;
  if (!parsed.options.start.empty()) {
    if (const std::string bad = ParseAutomationStart(parsed.options.start, start); !bad.empty())
      return CannotStart(bad);
  }
  if (auto level = engine::Log::ParseLevel(parsed.options.logLevel)) engine::Log::SetLevel(*level);
  if (std::string why = StartProblem(parsed.options); !why.empty()) return CannotStart(why);

  // One game per data folder, held for the whole run; headless runs too.
  const std::string folder = app::DataFolder(parsed.options);
  auto game = std::make_unique<Game>();
  game->lock = std::make_unique<engine::FolderLock>(folder);
  if (game->lock->state() == engine::FolderLock::State::Taken)
    return FolderInUse(parsed.options, *game->lock, folder);
  // A desktop run keeps its log; headless runs are watched by whoever started them.
  if (!parsed.options.headless) engine::Log::OpenFile(engine::Folders::LogFile());

  game->host = std::make_unique<app::Host>(std::move(parsed.options));
  app::Host& host = *game->host;
  if (!host.options().headless) PaintTitlePicturesAhead();
  std::string error;
  if (!host.Prepare(error)) return CannotStart(error);
  host.AddDumpSection("game", DumpGameState);
  host.statsMarkedScene = "Title";
  host.statsBallsInFlight = [] {
    return static_cast<int>(engine::GameObject::FindGameObjectsWithTag("activeball").size());
  };
  if (start.kind != AutomationStart::Kind::None || host.options().bot)
    game->automation = std::make_unique<Automation>(host.engine(), start, host.options().bot);
  StartBrondel(host.engine(), host.options().settingsFile);
  if (!host.options().replayDir.empty()) KeepReplayRecords(host.options().replayDir);
  if (!ConfigureAdSdks(host.options().adsFile, host.options().region, error)) return CannotStart(error);
#ifdef __EMSCRIPTEN__
  // The page's animation frames run the loop from here on; the game lives until it ends.
  std::shared_ptr<Game> running(std::move(game));
  host.BeginRun();
  // A manual-clock run takes every animation frame and fills most of it with frames.
  const bool manual = host.engine().manualClock();
  app::RunInBrowser([running] { return running->host->RunFramesFor(std::chrono::milliseconds(12)); },
                    [running] { return running->host->EndRun(); }, manual ? 1 : 2);
  return 0;
#else
  return host.Run();
#endif
}
