#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PlatformServices.h"
#include "tests/common/RefusedPort.h"
#include "tests/common/TempDir.h"

// A fresh data folder, the engine on the manual clock and the platform services over that
// folder, with the game's build settings pointing at `serverBase` (by default, like the
// configuration folder, at a port of the test's own that refuses every request).
class GameTest : public ::testing::Test {
 protected:
  explicit GameTest(std::string serverBase = {})
      : engine(std::make_unique<engine::ManualClock>(engine::DateTime::FromCivil(2026, 12, 18, 9, 0, 0))) {
    BuildSettings s;
    s.DefaultAppSVURL = serverBase.empty() ? refused.Url("/ap/brondel/api/") : serverBase;
    s.URLBase = refused.Url("/ap/adorder/");
    s.KeyForHashHead = "brd4";
    s.KeyForHashTail = "k8Tq2zWm";
    s.URLTovrinHPWorkJP = "https://example.invalid/ja/";
    s.URLTovrinHPWorkEN = "https://example.invalid/en/";
    BuildSettings::Set(s);
    StartPlatform();
  }
  ~GameTest() override {
    platform.reset();
  }

  // Restarting the platform is how a test sees what a later start of the game would read.
  void StartPlatform() {
    platform.reset();
    platform = std::make_unique<engine::PlatformServices>(
        engine::Device(), engine::Folders::Under(dir, dir + "/assets"), engine.jobs(), writes);
  }
  void WriteLegacy(const std::string& json) { std::ofstream(dir + "/legacy_prefs.json") << json; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.StepFrame();
  }
  template <class F>
  bool FramesUntil(F&& condition, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      engine.StepFrame();
    }
    return condition();
  }

  // The base scene's data object (data manager and play log), as a start of the game makes it.
  DataManager& LoadDataManager() {
    if (!engine.scenes().IsRegistered("Data"))
      engine.scenes().Register("Data", [](engine::Scene& s) {
        auto& o = s.CreateObject("DataManager");
        o.AddComponent<LogManager>();
        o.AddComponent<DataManager>();
      });
    engine.scenes().LoadScene("Data");
    return *DataManager::Instance();
  }
  // Frames on the manual clock while a loopback server answers in real time.
  template <class F>
  bool FramesUntilAnswered(F&& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      engine.StepFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }

  RefusedPort refused;
  test::TempDir folder{"brondel-game"};
  std::string dir = folder.path();
  // How the platform of the next StartPlatform makes its synced writes (as a headless run does).
  engine::DurableWriter::Mode writes = engine::DurableWriter::Mode::Inline;
  engine::Engine engine;
  std::unique_ptr<engine::PlatformServices> platform;
};
