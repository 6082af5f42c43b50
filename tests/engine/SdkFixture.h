#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/EventSystem.h"

// The engine on the manual clock at 30 fps, the UI event system and the SDK stand-ins over a
// fresh data folder, with settings the test shapes before the SDKs are used.
class SdkTest : public ::testing::Test {
 protected:
  SdkTest()
      : dir(std::filesystem::temp_directory_path() /
            ("brondel_sdk_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        engine(std::make_unique<engine::ManualClock>()),
        events(engine) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine.FixFrameRate(30);
    engine::Screen::Set(1080, 1920);
    sdks.emplace(engine, dir.string());
  }
  ~SdkTest() override {
    sdks.reset();
    engine::Screen::Set(540, 960);
    std::filesystem::remove_all(dir);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.StepFrame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 30.0 + 0.5)); }
  // Press and release on the centre of the named active UI object.
  bool Tap(const std::string& name) {
    auto p = events.LocateActiveUi(name);
    if (!p) return false;
    engine.input().Push({engine::PointerAction::Down, *p, -1});
    engine.StepFrame();
    engine.input().Push({engine::PointerAction::Up, *p, -1});
    engine.StepFrame();
    return true;
  }
  bool Showing(const std::string& name) { return events.LocateActiveUi(name).has_value(); }

  std::filesystem::path dir;
  engine::Engine engine;
  engine::EventSystem events;
  std::optional<engine::sdk::SdkRuntime> sdks;
};
