#pragma once

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "My/Scenes/PauseResultPanels.h"
#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/AdsMng/AdsNetworkA.h"
#include "My/Script/AdsMng/AdsNetworkB.h"
#include "My/Script/AdsMng/AdsNetworkC.h"
#include "My/Script/Controller/CourseGameLink.h"
#include "My/Script/Controller/Pause.h"
#include "My/Script/Controller/Result.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/SQLiteScripts/SqliteDatabase.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "tests/common/FakeHttpServer.h"

// Stands where the stage's game controller will be: it records what the panels ask for and
// stops and restarts the game clock the way pausing does.
class StandInStage : public engine::Component {
 public:
  // The requests in the order they came. Those with a flag carry it in the text, so
  // PushedExit(true) and PushedExit(false) are different entries.
  std::vector<std::string> calls;
  void PushedPause() {
    calls.push_back("PushedPause");
    // This stops scaled time for the entire engine, not just for the stage, so a wait during the
    // pause has to go by unscaled time.
    engine::Time::SetTimeScale(0.0);
  }
  void PushedResume() {
    calls.push_back("PushedResume");
    engine::Time::SetTimeScale(1.0);
  }
  void PushedExit(bool fromResult) { calls.push_back(Named("PushedExit", fromResult)); }
  void PushedRetry(bool fromResult) { calls.push_back(Named("PushedRetry", fromResult)); }
  void PushedRetryThisStage(bool fromResult) { calls.push_back(Named("PushedRetryThisStage", fromResult)); }
  void PushedNext() { calls.push_back("PushedNext"); }
  void PushedLB() { calls.push_back("PushedLB"); }

 private:
  static std::string Named(const char* name, bool fromResult) {
    return std::string(name) + (fromResult ? "(true)" : "(false)");
  }
};

class StandInTutorial : public engine::Component {
 public:
  bool IsTutorialOn = false;
  int endPauses = 0;
  void EndPause() { ++endPauses; }
};

// The game server's score and rank scripts on loopback, counting what each script was sent.
class ScoreServer {
 public:
  ScoreServer() {
    // The captured group is the script's name: a post to entryrank.php is filed under entryrank.
    // The handler runs on the server's own threads while the test thread reads.
    server_.routes().Post(R"(/ap/brondel/api/(\w+)\.php)",
                          [this](const httplib::Request& req, httplib::Response& res) {
                            const std::string script = req.matches[1];
                            // A script without an answer of its own below gets this plain success.
                            std::string body = R"({"errcd":0})";
                            {
                              // Guards both the recorded forms and the entry answer. The answer is
                              // copied into body, so the lock is free again before the response is
                              // filled in.
                              std::lock_guard lock(mutex_);
                              forms_[script].push_back(req.params);
                              if (script == "entryrank") body = entryAnswer_;
                              if (script == "getrank") body = R"({"errcd":0,"userrank":1234})";
                            }
                            res.set_content(body, "application/json");
                          });
    // Started last, when the route is registered and the members its handler uses exist.
    server_.Start();
  }
  ~ScoreServer() { server_.Stop(); }
  std::string apiBase() const { return server_.Url("/ap/brondel/api/"); }
  // Hands back a copy, so the caller can look through it while further requests arrive. A script
  // that was not called yields an empty list.
  std::vector<httplib::Params> Forms(const std::string& script) {
    std::lock_guard lock(mutex_);
    return forms_[script];
  }
  // Takes effect for entryrank requests handled from now on; earlier replies stay as they were.
  void SetEntryAnswer(std::string body) {
    std::lock_guard lock(mutex_);
    entryAnswer_ = std::move(body);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<httplib::Params>> forms_;
  std::string entryAnswer_ = R"({"errcd":0})";
  test::FakeHttpServer server_{4};
};

// The base scene's managers (application with requests and configuration, data with the play
// log, sound on a recording backend, ads), an empty title, and a stage screen holding the two
// panels joined to stand-ins for the game controller and the tutorial.
class PanelTest : public GameTest {
 protected:
  PanelTest() : audio(engine, engine::AudioSystem::CreateRecording()), events(engine) {
    engine::Screen::Set(1080, 1920);
    // Only the server address changes; the other settings are carried over from the current ones.
    // It must happen before Boot creates the managers.
    BuildSettings s = BuildSettings::Current();
    s.DefaultAppSVURL = server.apiBase();
    BuildSettings::Set(s);
    // The built sounds and the packaged play-log database.
    if (const char* assets = std::getenv("BRONDEL_ASSET_DIR")) platform->folders.SetAssets(assets);
  }
  // A test may end while paused, which would leave time at a standstill for the next one. Jobs are
  // cancelled here because the body runs before the members, the server among them, are destroyed.
  ~PanelTest() override {
    engine::Time::SetTimeScale(1.0);
    engine.jobs().CancelAll();
    engine::Screen::Set(540, 960);
  }

  DataManager& Boot(const std::string& userId = "") {
    // Stored before Base is loaded, so the managers find the user id when they start.
    platform->prefs.SetString("UserID", userId);
    engine.scenes().Register("Base", [](engine::Scene& s) {
      auto& app = s.CreateObject("AppManager");
      app.AddComponent<WebConfig>();
      app.AddComponent<WebRequestManager>();
      app.AddComponent<ConsentManager>();
      app.AddComponent<AppManager>();
      auto& data = s.CreateObject("DataManager");
      data.AddComponent<LogManager>();
      data.AddComponent<DataManager>();
      s.CreateObject("SoundManager").AddComponent<SoundManager>();
      auto& ads = s.CreateObject("AdsManager");
      ads.AddComponent<AdsManager>();
      ads.AddComponent<AdsNetworkA>();
      ads.AddComponent<AdsNetworkB>();
      ads.AddComponent<AdsNetworkC>();
    });
    // Nothing in this fixture loads Title. Its appearance is the sign that the managers have
    // finished starting.
    engine.scenes().Register("Title", [](engine::Scene&) {});
    engine.scenes().Register("Stage", [this](engine::Scene& s) {
      engine::GameObject& canvas = ui::Canvas(s, "StageCanvas", 5);
      auto& owner = s.CreateObject("GameController").AddComponent<StandInStage>();
      auto& tuto = s.CreateObject("TutorialController").AddComponent<StandInTutorial>();
      Pause& p = BuildPausePanel(canvas);
      p.gameCtrl = LinkCourseGame(owner);
      p.tutorialCtrl = LinkTutorial(tuto);
      Result& r = BuildResultPanel(canvas);
      r.gameCtrl = LinkCourseGame(owner);
      // Plain pointers to objects the scene owns: null until LoadStage, and valid only as long as
      // that scene exists.
      stage = &owner;
      tutorial = &tuto;
      pause = &p;
      result = &r;
    });
    engine.scenes().LoadScene("Base");
    Frames(1);
    EXPECT_TRUE(FramesUntil([this] { return engine.scenes().GetSceneByName("Title") != nullptr; }));
    Frames(15);  // the title's fade-in is over
    data = DataManager::Instance();
    return *data;
  }
  // The run state is set by now, as the course select and the game controller leave it.
  void LoadStage() {
    engine.scenes().LoadScene("Stage");
    Frames(1);
  }

  void Pointer(engine::PointerAction action, glm::vec2 p) {
    // Each pointer action gets a frame of its own, so a tap is pressed in one frame and released
    // in the next.
    engine.input().Push({action, p, -1});
    engine.StepFrame();
  }
  void Tap(const std::string& name) {
    // Looked up at the moment of the tap, so a button that is hidden or absent fails with its
    // name. The assertion leaves only Tap; the calling test runs on.
    std::optional<glm::vec2> p = events.LocateActiveUi(name);
    ASSERT_TRUE(p) << name;
    Pointer(engine::PointerAction::Down, *p);
    Pointer(engine::PointerAction::Up, *p);
  }
  void RunRealSeconds(double seconds) {
    // Unscaled time goes on during a pause, where a wait on scaled time would not end. The small
    // tolerance avoids an extra frame when the summed frame times fall a hair short of the target.
    const double end = engine::Time::unscaledTime() + seconds;
    while (engine::Time::unscaledTime() < end - 1e-9) engine.StepFrame();
  }
  int Played(const std::string& name) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& e : audio.audio().PlayedEffects()) n += e.name == name;
    return n;
  }
  // Opens the consent gate and configures interstitials every minute; the first is due now.
  void InterstitialsDue() {
    AdsManager::Instance()->SetIsConsent(true);
    ASSERT_TRUE(AppManager::Instance()->WebConfig()->ApplyConfigText(R"({"intervalSecInste": [60, 60]})"));
    RunRealSeconds(1.1);
    ASSERT_TRUE(AdsManager::Instance()->IsHitInterstitialDisplay());
  }

  ScoreServer server;
  engine::AudioService audio;
  engine::EventSystem events;
  DataManager* data = nullptr;
  StandInStage* stage = nullptr;
  StandInTutorial* tutorial = nullptr;
  Pause* pause = nullptr;
  Result* result = nullptr;
};
