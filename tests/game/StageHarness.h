#pragma once

// The whole game in one process on the manual clock, brought to a stage the way the menus do:
// "Base", the title, then the requested game. Shared by the gameplay tests and the benchmark.
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "My/Automation/Automation.h"
#include "My/Scenes/Scenes.h"
#include "My/Scenes/StageScene.h"
#include "My/Script/Controller/GameController.h"
#include "My/Script/Controller/GameHoopsController.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Objects/Ball.h"
#include "My/Script/Objects/Launcher.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "tests/common/RefusedPort.h"
#include "tests/common/TempDir.h"

// What the menus start, as the tests and benchmarks ask for it.
namespace starts {
inline AutomationStart Course(int n) {
  AutomationStart s;
  s.kind = AutomationStart::Kind::Course;
  s.course = n;
  return s;
}
// A training stage; with no time limit unless one is given.
inline AutomationStart Training(int type, int limitTimeSec = 9999, int baseScore = 100) {
  AutomationStart s;
  s.kind = AutomationStart::Kind::Training;
  s.stageType = type;
  s.limitTimeSec = limitTimeSec;
  s.baseScore = baseScore;
  return s;
}
inline AutomationStart Hoops() {
  AutomationStart s;
  s.kind = AutomationStart::Kind::Hoops;
  return s;
}
}  // namespace starts

class StageHarness {
 public:
  explicit StageHarness(const std::string& serverHost = "")
      : engine_(std::make_unique<engine::ManualClock>(engine::DateTime::FromCivil(2026, 12, 18, 9, 0, 0))),
        ui_(engine_),
        audio_(engine_, engine::AudioSystem::CreateRecording()) {
    engine::Screen::Set(540, 960);
    engine_.AddSystem(physics_);
    BuildSettings s;
    // Without a server of its own the game talks to a port that refuses at once.
    const std::string host = serverHost.empty() ? refused_.Url("") : serverHost;
    s.DefaultAppSVURL = host + "/ap/brondel/api/";
    s.URLBase = host + "/ap/adorder/";
    s.KeyForHashHead = "brd4";
    s.KeyForHashTail = "k8Tq2zWm";
    s.URLTovrinHPWorkJP = "https://example.invalid/ja/";
    s.URLTovrinHPWorkEN = "https://example.invalid/en/";
    BuildSettings::Set(s);
    // The engine ends the platform after its scenes, whose last steps (a result paying its
    // bonus, the last save) still write to the store.
    platform_ = &engine_.Adopt(std::make_unique<engine::PlatformServices>(
        engine::Device(), engine::Folders::Under(dir_.path(), dir_ / "assets"), engine_.jobs()));
    if (const char* assets = std::getenv("BRONDEL_ASSET_DIR")) platform_->folders.SetAssets(assets);
    engine::Layers::Define(8, "Ball");
    engine::Layers::Define(9, "NewBall");
    RegisterGameScenes(engine_.scenes());
  }
  ~StageHarness() = default;

  // Boots to the title and starts `start`; true once its stage (or HOOP-9) is up and the launcher
  // is live.
  bool Play(const AutomationStart& start, int frameLimit = 1200) {
    if (!BootToTitle(frameLimit)) return false;
    if (!Automation::StartRequested(start)) return false;
    return Until([this] { return IsPlaying(); }, frameLimit);
  }

  // Loads "Base" and waits until the title has faded in.
  bool BootToTitle(int frameLimit = 1200) {
    engine_.scenes().LoadScene("Base");
    if (!Until(
            [] {
              const DataManager* d = DataManager::Instance();
              return d && d->IsTitleAlreadyShown;
            },
            frameLimit))
      return false;
    Frames(2);
    return true;
  }
  // Presses and releases on the centre of the active UI object of that name, as a script's
  // "tap" does; false when there is none.
  bool Tap(const std::string& name) {
    const auto at = ui_.LocateActiveUi(name);
    if (!at) return false;
    engine_.input().Push({engine::PointerAction::Down, *at, -1});
    Frames(1);
    engine_.input().Push({engine::PointerAction::Up, *at, -1});
    Frames(1);
    return true;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.StepFrame();
  }
  template <class F>
  bool Until(F&& condition, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      engine_.StepFrame();
    }
    return condition();
  }

  GameController* controller() const { return engine::FindObjectOfType<GameController>(); }
  GameHoopsController* hoops() const { return engine::FindObjectOfType<GameHoopsController>(); }
  // A course stage or HOOP-9 is up and the launcher live.
  bool IsPlaying() const {
    if (const GameController* c = controller()) return c->state == GameController::GameState::PLAYING;
    if (const GameHoopsController* c = hoops()) return c->state == GameHoopsController::GameState::PLAYING;
    return false;
  }
  Launcher* launcher() const { return engine::FindObjectOfType<Launcher>(); }
  engine::Camera& camera() const { return *launcher()->thisCamera; }
  glm::vec3 ringCenter() const { return controller()->objGoal->transform().Find("RingMesh")->position(); }
  glm::vec2 ScreenOf(const glm::vec3& world) const { return glm::vec2(camera().WorldToScreenPoint(world)); }

  // Waits for the ready ball, grabs it, moves a little and lets go at `release` after
  // `flickFrames` frames from that first movement. False when no ball got ready.
  bool Flick(glm::vec2 release, int flickFrames) {
    Launcher* l = launcher();
    if (!Until([l] { return l->state == LauncherState::Ready && l->objBall; }, 200)) return false;
    const glm::vec2 press = ScreenOf(l->objBall->transform().position());
    Push(engine::PointerAction::Down, press);
    Frames(1);
    Push(engine::PointerAction::Move, press + glm::vec2(0.0f, 10.0f));
    Frames(1);
    for (int i = 1; i < flickFrames; ++i) {
      Push(engine::PointerAction::Move, glm::mix(press, release, static_cast<float>(i) / flickFrames));
      Frames(1);
    }
    Push(engine::PointerAction::Move, release);
    Push(engine::PointerAction::Up, release);
    Frames(1);
    return true;
  }
  void Push(engine::PointerAction action, glm::vec2 at) { engine_.input().Push({action, at}); }

  engine::Engine& engine() { return engine_; }
  engine::EventSystem& ui() { return ui_; }
  engine::PlatformServices& platform() { return *platform_; }
  engine::PhysicsWorld& physics() { return physics_; }
  engine::AudioSystem& audio() { return audio_.audio(); }
  int EffectCount(const std::string& name) {
    int n = 0;
    for (const auto& e : audio().PlayedEffects()) n += e.name == name;
    return n;
  }
  const std::string& dataDir() const { return dir_.path(); }

 private:
  RefusedPort refused_;
  // Removed once everything else, the engine's last save included, has gone.
  test::TempDir dir_{"brondel-stage"};
  engine::Engine engine_;
  engine::PhysicsWorld physics_;
  engine::EventSystem ui_;
  engine::AudioService audio_;
  engine::PlatformServices* platform_ = nullptr;
};
