// The base scene on the manual clock: start-up order, scene changes with their fades, dialogs.
#include "GameFixture.h"
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/ControllerBase.h"
#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"

namespace {

// A content scene's controller that notes when its fade-in ended.
struct ProbeController : ControllerBase {
  static inline std::vector<std::string>* log = nullptr;
  void EndFadeIn() override {
    if (log) log->push_back("EndFadeIn " + gameObject().scene().name());
  }
};

struct ProbeDialog : DialogBaseController {
  void DoStartDialog() override {
    if (ProbeController::log) ProbeController::log->push_back("DoStartDialog");
  }
  void DoDialogShown() override {
    if (ProbeController::log) ProbeController::log->push_back("DoDialogShown");
  }
};

class StartupTest : public GameTest {
 protected:
  StartupTest() : ui(engine), audio(engine, engine::AudioSystem::CreateRecording()) {
    ProbeController::log = &events;
    RegisterGameScenes(engine.scenes());
    engine.scenes().Register(
        "Probe", [](engine::Scene& s) { s.CreateObject("ProbeController").AddComponent<ProbeController>(); });
    engine.scenes().Register("Empty", [](engine::Scene& s) { s.CreateObject("Nothing"); });
    engine.scenes().Register("ProbeDialog", [](engine::Scene& s) {
      auto& root = s.CreateObject("Dialog");
      auto& dialog = root.AddComponent<ProbeDialog>();
      dialog.canvGpBG = s.CreateObject("BG", &root.transform()).AddComponent<engine::CanvasGroup>();
      dialog.canvGpDialogBase =
          s.CreateObject("Panel", &root.transform()).AddComponent<engine::CanvasGroup>();
    });
  }
  ~StartupTest() override { ProbeController::log = nullptr; }

  void Boot() { engine.scenes().LoadScene("Base"); }
  AppManager& app() { return *AppManager::Instance(); }
  engine::CanvasGroup& fade() { return *app().canvGpFade; }
  bool Loaded(const std::string& name) { return engine.scenes().GetSceneByName(name) != nullptr; }
  double Now() { return engine::Time::realtimeSinceStartup(); }
  // Steps until the condition holds and returns the real time then (-1 when it never did).
  template <class F>
  double TimeWhen(F&& condition, int limit = 900) {
    return FramesUntil(condition, limit) ? Now() : -1.0;
  }
  void BootToTitle() {
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return DataManager::Instance()->IsTitleAlreadyShown; }));
  }

  std::vector<std::string> events;
  engine::EventSystem ui;
  engine::AudioService audio;
};
}  // namespace

TEST_F(StartupTest, StartUpOrderAndTheFirstTitle) {
  Boot();
  // At creation: the phase is Launch and the managers found their services.
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Launch);
  ASSERT_NE(app().WebRequest(), nullptr);
  ASSERT_NE(app().WebConfig(), nullptr);
  ASSERT_NE(app().ConsentMng(), nullptr);
  EXPECT_NE(DataManager::Instance(), nullptr);

  Frames(1);  // Start: message dialog off, black layer on, 30 fps, one touch only
  EXPECT_FALSE(app().commonMsgDlg->gameObject().activeSelf());
  EXPECT_TRUE(fade().gameObject().activeSelf());
  EXPECT_EQ(engine::Time::targetFrameRate(), 30);
  EXPECT_FALSE(engine.input().multiTouchEnabled);
  EXPECT_EQ(app().webConfigFetches(), 1);

  // The title is asked for 0.3 s after start, without a fade-out, then fades in over 0.4 s.
  const double asked = TimeWhen([&] { return AppManager::currentGamePhase == GamePhase::Title; });
  EXPECT_NEAR(asked, 0.3 + 1.0 / 30, 1.0 / 30 + 1e-9);
  EXPECT_FLOAT_EQ(fade().alpha, 1.0f);
  const double shown = TimeWhen([&] { return Loaded("Title"); });
  const double faded = TimeWhen([&] { return DataManager::Instance()->IsTitleAlreadyShown; });
  EXPECT_NEAR(faded - shown, 0.4, 2.0 / 30);
  EXPECT_FALSE(fade().gameObject().activeSelf());
  EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "Title");
}

TEST_F(StartupTest, AChangeOfSceneFadesOutSwapsAndFadesIn) {
  BootToTitle();
  const double start = Now();
  app().MoveScene("Probe", "Title", true, nullptr, 0.0f);
  Frames(6);  // 0.2 s: half way to black, the old scene still up, the new one held back
  EXPECT_NEAR(fade().alpha, 0.5f, 0.1f);
  EXPECT_TRUE(Loaded("Title"));
  EXPECT_FALSE(Loaded("Probe"));
  const double swapped = TimeWhen([&] { return Loaded("Probe"); });
  EXPECT_NEAR(swapped - start, 0.4, 2.0 / 30 + 1e-9);
  EXPECT_FALSE(Loaded("Title"));
  EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "Probe");
  ASSERT_NE(app().baseController.Get(), nullptr);
  const double ended = TimeWhen([&] { return !events.empty(); });
  EXPECT_NEAR(ended - swapped, 0.4, 2.0 / 30 + 1e-9);
  EXPECT_EQ(events, std::vector<std::string>{"EndFadeIn Probe"});
}

TEST_F(StartupTest, ASceneWithoutControllerStaysBlack) {
  BootToTitle();
  app().MoveScene("Empty", "Title", true, nullptr, 0.0f);
  ASSERT_TRUE(FramesUntil([&] { return Loaded("Empty"); }));
  Frames(30);
  EXPECT_TRUE(fade().gameObject().activeSelf());
  EXPECT_FLOAT_EQ(fade().alpha, 1.0f);
}

TEST_F(StartupTest, WhilePausedFadesRunButGameTimeWaitsDoNot) {
  engine::Time::SetTimeScale(0.0);
  Boot();
  Frames(30);  // a second of real time: the 0.3 s title delay counts game time
  EXPECT_FALSE(Loaded("Title"));
  engine::Time::SetTimeScale(1.0);
  ASSERT_TRUE(FramesUntil([&] { return Loaded("Title"); }));
  engine::Time::SetTimeScale(0.0);  // the title sets the scale back to 1 at creation; pause again
  const int cleanups = app().cleanupsDone();
  app().MoveScene("Probe", "Title", true, nullptr, 0.0f);
  ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }, 60));  // the fades ran on real time
  Frames(30);
  EXPECT_EQ(app().cleanupsDone(), cleanups);  // the 0.1 s clean-up wait stands still
  engine::Time::SetTimeScale(1.0);
  Frames(6);
  EXPECT_EQ(app().cleanupsDone(), cleanups + 1);
}

TEST_F(StartupTest, DialogNotificationsAndOverlayGroups) {
  BootToTitle();
  app().MoveScene("Probe", "Title", true, nullptr, 0.0f);
  ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
  auto* controller = static_cast<ProbeController*>(app().baseController.Get());
  auto& overlay = engine::ActiveScene()->CreateObject("Hud").AddComponent<engine::CanvasGroup>();
  controller->canvGpsHideAtUIOverlay.push_back(overlay);
  events.clear();
  const double opened = Now();
  controller->LoadDialogScene(
      "ProbeDialog", [&] { events.push_back("shown"); }, [&] { events.push_back("startHidden"); },
      [&] { events.push_back("hidden"); });
  const double shown = TimeWhen([&] { return std::count(events.begin(), events.end(), "shown") > 0; });
  EXPECT_NEAR(shown - opened, 0.3, 3.0 / 30);  // 0.05 s delay + 0.25 s panel fade
  EXPECT_EQ(events, (std::vector<std::string>{"DoStartDialog", "shown", "DoDialogShown"}));
  Frames(12);
  EXPECT_FALSE(overlay.gameObject().activeSelf());  // faded out under the dialog

  engine::FindObjectOfType<ProbeDialog>()->HideDialog();
  EXPECT_EQ(events.back(), "startHidden");
  ASSERT_TRUE(FramesUntil([&] { return events.back() == "hidden"; }));
  Frames(2);
  EXPECT_FALSE(Loaded("ProbeDialog"));
  EXPECT_TRUE(overlay.gameObject().activeSelf());
}

TEST_F(StartupTest, ADialogThatCannotOpenGivesTheSceneBackItsPhaseAndInput) {
  BootToTitle();
  app().MoveScene("Probe", "Title", true, nullptr, 0.0f);
  ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
  auto* controller = static_cast<ProbeController*>(app().baseController.Get());
  auto& receiver = engine::ActiveScene()->CreateObject("Canvas").AddComponent<engine::GraphicRaycaster>();
  controller->graphicRaycaster = receiver;
  auto& overlay = engine::ActiveScene()->CreateObject("Hud").AddComponent<engine::CanvasGroup>();
  controller->canvGpsHideAtUIOverlay.push_back(overlay);
  // A scene name nobody registered, and a scene without a dialog controller.
  for (const char* scene : {"NoSuchDialog", "Empty"}) {
    SCOPED_TRACE(scene);
    events.clear();
    AppManager::currentGamePhase = GamePhase::Ranking;
    controller->LoadDialogScene(
        scene, [&] { events.push_back("shown"); },
        [&] {
          events.push_back("startHidden");
          AppManager::currentGamePhase = GamePhase::GameResult;
        },
        [&] { events.push_back("hidden"); });
    Frames(20);
    EXPECT_EQ(events, (std::vector<std::string>{"startHidden", "hidden"}));
    EXPECT_EQ(AppManager::currentGamePhase, GamePhase::GameResult);
    EXPECT_TRUE(receiver.enabled());
    EXPECT_TRUE(overlay.gameObject().activeSelf());
    EXPECT_FALSE(Loaded(scene));
  }
}

TEST_F(StartupTest, MessageDialogButtonsAndPopIn) {
  BootToTitle();
  CommonMessageDialog& dialog = *app().commonMsgDlg;
  int presses = 0;
  app().ShowCommonMessageDialog(
      "Retry?", "No", false, [&] { ++presses; }, "Stage", "Yes", true, nullptr);
  Frames(1);  // its first showing waits for its start
  EXPECT_TRUE(dialog.objButton1->activeSelf());
  EXPECT_FALSE(dialog.objButtonRed1->activeSelf());
  EXPECT_TRUE(dialog.objButtonRed2->activeSelf());
  EXPECT_FALSE(dialog.objButton2->activeSelf());
  EXPECT_EQ(dialog.textButtonRed2->text, "Yes");
  EXPECT_EQ(dialog.textTitle->text, "Stage");

  // Presses during the pop-in are ignored; after it they work.
  auto tap = [&](engine::GameObject& button) {
    auto at = ui.LocateActiveUi(button.name());
    ASSERT_TRUE(at);
    engine.input().Push({engine::PointerAction::Down, *at, -1});
    engine.StepFrame();
    engine.input().Push({engine::PointerAction::Up, *at, -1});
    engine.StepFrame();
  };
  tap(*dialog.objButton1);
  EXPECT_EQ(presses, 0);
  Frames(10);
  tap(*dialog.objButton1);
  EXPECT_EQ(presses, 1);

  app().ShowCommonMessageDialog("Saved.");
  EXPECT_TRUE(dialog.objButton1->activeSelf());
  EXPECT_FALSE(dialog.objButton2->activeSelf());
  EXPECT_FALSE(dialog.objButtonRed2->activeSelf());
  EXPECT_EQ(dialog.textButton1->text, "OK");
  EXPECT_EQ(dialog.textTitle->text, "");
  // A one-button message ignores the strong flag.
  app().ShowCommonMessageDialog("Gone", "Close", true, nullptr, "", "", false, nullptr);
  EXPECT_TRUE(dialog.objButton1->activeSelf());
  EXPECT_FALSE(dialog.objButtonRed1->activeSelf());
}

TEST_F(StartupTest, SecondManagersDestroyThemselves) {
  Boot();
  Frames(1);
  AppManager* first = AppManager::Instance();
  DataManager* data = DataManager::Instance();
  engine.scenes().LoadScene("Base");
  Frames(2);
  EXPECT_EQ(AppManager::Instance(), first);
  EXPECT_EQ(DataManager::Instance(), data);
  EXPECT_EQ(engine::FindObjectsOfType<AppManager>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<DataManager>().size(), 1u);
}

TEST_F(StartupTest, EveryStartCountsAPlay) {
  BootToTitle();
  DataManager& d = *DataManager::Instance();
  d.stage1Type = 2;
  d.SetStageAndMoveScene(1);
  EXPECT_EQ(d.stageSceneName, "Stage2");
  ASSERT_TRUE(FramesUntil([&] { return Loaded("Stage2"); }));
  EXPECT_FALSE(Loaded("Title"));
  d.stage2Type = 5;
  d.SetStageAndMoveScene(2);  // next stage unloads the previous stage's scene
  ASSERT_TRUE(FramesUntil([&] { return Loaded("Stage5"); }));
  EXPECT_FALSE(Loaded("Stage2"));
  d.SetStageAndMoveScene(4);  // no such stage: nothing
  d.SetHoopsInfoAndMoveScene(1);
  ASSERT_TRUE(FramesUntil([&] { return Loaded("Hoops9-1"); }));
  d.SetHoopsInfoAndMoveScene(0);  // a retry reloads the scene it is in
  EXPECT_EQ(d.PlayCnt, 4);
  EXPECT_EQ(d.hoopsStartBalls, 15);
  EXPECT_EQ(d.hoopsBaseScore, 100);
  EXPECT_EQ(platform->prefs.GetInt("PlayCnt"), 4);
}

TEST_F(StartupTest, RemoteConfigurationRetriesOnGameTime) {
  // An address the HTTP layer refuses to fetch fails within the frame, whatever the machine's
  // load; a refused connection would fail after some real time, which the frames outrun. The
  // title would fetch again at its fade-in; a bare title keeps the chain of retries alone.
  BuildSettings settings = BuildSettings::Current();
  settings.URLBase = "ftp://127.0.0.1/ap/adorder/";
  BuildSettings::Set(settings);
  engine.scenes().Register("Title", [](engine::Scene& s) { s.CreateObject("Bare"); });
  Boot();
  std::vector<double> fetches;
  int seen = 0;
  for (int frame = 0; frame < 30 * 990; ++frame) {
    engine.StepFrame();
    if (app().webConfigFetches() > seen) {
      seen = app().webConfigFetches();
      fetches.push_back(engine::Time::time());
    }
    // Scenes starting while the server is down ask again; the one waiting retry answers them
    // all, so they neither fetch at once nor start retry series of their own.
    if (frame == 30 * 5 || frame == 30 * 50 || frame == 30 * 51) {
      app().LoadWebConfig();
      app().CallbackWebConfigLoaded();
      EXPECT_EQ(app().webConfigFetches(), seen) << "at " << frame / 30 << " s";
    }
  }
  // The delay doubles up to five minutes and stays there for the rest of the run.
  const std::vector<double> gaps{3, 6, 12, 24, 48, 96, 192, 300, 300};
  ASSERT_EQ(fetches.size(), gaps.size() + 1);
  for (std::size_t i = 0; i < gaps.size(); ++i)
    EXPECT_NEAR(fetches[i + 1] - fetches[i], gaps[i], 0.1) << "retry " << i + 1;
  EXPECT_FLOAT_EQ(app().retryWebConfigDelaySec, 300.0f);
  seen = app().webConfigFetches();
  // Paused, the countdown stands still.
  engine::Time::SetTimeScale(0.0);
  Frames(30 * 60);
  EXPECT_EQ(app().webConfigFetches(), seen);
}
