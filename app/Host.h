#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/AppOptions.h"
#include "app/FrameStats.h"
#include "app/FrameStatsOverlay.h"
#include "app/StopSignals.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"

struct SDL_Window;

namespace engine {
class AudioService;
class SdlEventPump;
class PlatformServices;
class Renderer;
class EventSystem;
class PhysicsWorld;
namespace sdk {
class SdkRuntime;
}
}  // namespace engine

namespace app {

// Runs the game: the engine on the chosen clock, the window and its events, the input script,
// screenshots and state dumps. Modules and the game plug into the slots below while the host is
// being set up, before Run().
class Host {
 public:
  explicit Host(AppOptions options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  engine::Engine& engine() { return *engine_; }
  const AppOptions& options() const { return options_; }
  SDL_Window* window() const { return window_; }
  engine::AudioService* audio() const { return audio_; }
  engine::PlatformServices& platform() const { return *platform_; }
  engine::Renderer& renderer() const { return *renderer_; }
  engine::EventSystem& ui() const { return *ui_; }
  engine::sdk::SdkRuntime& sdks() const { return *sdks_; }

  // Adds a top-level entry to the state dump, filled at the moment of the dump.
  void AddDumpSection(std::string key, std::function<void(nlohmann::json&)> fill);
  // Called once before the first frame, after everything was plugged in.
  std::function<void()> onStart;
  // For --frame-stats: the scene whose first frame counts as start-up's end, and the balls in flight.
  std::string statsMarkedScene;
  std::function<int()> statsBallsInFlight;

  // Loads the script (if any); false with a message when it cannot be used.
  bool Prepare(std::string& error);
  // The frame loop; returns the process exit code.
  int Run();
  // The same loop a frame at a time, for a caller whose frames are driven from outside (the
  // browser's animation frames): BeginRun once, RunOneFrame until it is false, then EndRun for
  // the exit code.
  void BeginRun();
  bool RunOneFrame();
  int EndRun();
  // For a caller that may not wait between frames: a real-clock run runs one frame; a manual-clock
  // run goes as fast as it can for `budget`, except while a transfer is under way (the answer
  // comes in real time, between the caller's turns), when it runs one.
  bool RunFramesFor(std::chrono::milliseconds budget);
  bool WriteStateDump(const std::string& file);
  bool SaveScreenshot(const std::string& file);

 private:
  bool OpenWindow(std::string& error);
  // A file written for whoever drives the run; the browser build sends it on to its page.
  void HandOut(const std::string& file);
  // Samples for the window's frame buffer: --msaa, else the settings file's "MSAA", else the renderer's pick.
  int MultisampleChoice() const;
  void PresentFrame();
  void TakeDueScreenshots();
  // The screen facts follow the window's drawable (its pixels, not its size on a HiDPI desktop).
  void SyncScreenSize();
  // A script's resize: the window's new size, or the virtual screen's when headless.
  void Resize(int width, int height);
  void ToggleFullscreen();

  AppOptions options_;
  StopSignals stopSignals_;
  // The engine owns the services below (Engine::Adopt) and ends them after its scenes, the
  // later adopted first; the window outlives the engine and its renderer.
  std::unique_ptr<engine::Engine> engine_;
  engine::PlatformServices* platform_ = nullptr;
  engine::PhysicsWorld* physics_ = nullptr;
  engine::EventSystem* ui_ = nullptr;
  engine::Renderer* renderer_ = nullptr;
  engine::AudioService* audio_ = nullptr;
  engine::sdk::SdkRuntime* sdks_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<engine::ScriptRunner> script_;
  std::unique_ptr<engine::SdlEventPump> events_;
  std::int64_t lastFrameStartNanos_ = 0;  // on the steady clock
  bool unseenFrame_ = false;              // RunFramesFor: a frame before the one that shows
  std::unique_ptr<FrameStats> frameStats_;
  std::unique_ptr<FrameStatsOverlay> overlay_;
  std::vector<std::pair<std::string, std::function<void(nlohmann::json&)>>> dumpSections_;
  std::size_t nextScreenshot_ = 0;
};

}  // namespace app
