// Fitting the 9:16 layout to other screens: the rules, the components on a small canvas, and a
// stage that is resized while it runs.
#include <gtest/gtest.h>

#include <cmath>

#include "MenuFixture.h"
#include "My/Script/CanvasCameraLayout/CameraFit.h"
#include "My/Script/CanvasCameraLayout/CanvasFit.h"
#include "My/Script/CanvasCameraLayout/SafeAreaUI.h"
#include "My/Script/CanvasCameraLayout/ScreenFit.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "StageHarness.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/ScreenSize.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::ScreenRect;

// The tall phone's factor is its aspect over the layout's: (2340 / 1080) / (16 / 9) = 1.21875, so
// a 60 degree view becomes 73.125. The 3:4 row guards the other side: a screen wider than 9:16
// keeps its field of view, since a factor under 1 would cut off the layout's top and bottom.
TEST(ScreenFitRules, CamerasAndCanvasesOnTheTypicalScreens) {
  const struct {
    int w, h;
    float fovFactor, match;
  } cases[] = {
      {1080, 1920, 1.0f, 1.0f},      // exactly 9:16: nothing changes, the height is matched
      {1080, 2340, 1.21875f, 0.0f},  // a tall phone: the view widens, the width is matched
      {1440, 1920, 1.0f, 1.0f},      // 3:4: wider than the layout
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(screen_fit::TallScreenFov(60.0f, c.w, c.h), 60.0f * c.fovFactor) << c.w << "x" << c.h;
    EXPECT_EQ(screen_fit::CanvasMatch(c.w, c.h), c.match) << c.w << "x" << c.h;
  }
}

// A viewport is x, y, width and height as fractions of the screen. At 1440x1920 the screen's
// aspect is 0.75 against the wanted 0.5625, so the width shrinks to 0.5625 / 0.75 = 0.75 and the
// spare 0.25 is split into two bars of 0.125. At 1080x2400 the height shrinks instead, to 0.45 /
// 0.5625 = 0.8.
TEST(ScreenFitRules, AspectFixedViewportsKeepNineBySixteenWithBars) {
  const struct {
    int w, h;
    glm::vec4 viewport;
  } cases[] = {
      {1080, 1920, {0.0f, 0.0f, 1.0f, 1.0f}},
      {1440, 1920, {0.125f, 0.0f, 0.75f, 1.0f}},  // bars left and right
      {1080, 2400, {0.0f, 0.1f, 1.0f, 0.8f}},     // bars above and below
  };
  for (const auto& c : cases) {
    const glm::vec4 v = screen_fit::CalcAspect(9.0f, 16.0f, c.w, c.h);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(v[i], c.viewport[i], 1e-5f) << c.w << "x" << c.h << " [" << i << "]";
  }
  // The template's base-aspect rule widens only past its base, and kkk scales it.
  EXPECT_FLOAT_EQ(screen_fit::AspectAdjustedFov(60.0f, 16, 9, 1.0f, 1920, 1080), 60.0f);
  EXPECT_FLOAT_EQ(screen_fit::AspectAdjustedFov(60.0f, 9, 16, 1.0f, 1080, 2340),
                  60.0f * (2340.0f / 1080.0f) / (16.0f / 9.0f));
  // With kkk at 0.5 the widened 73.125 degrees would come down to about 36.6, less than the
  // camera's own 60, so the original value is expected back.
  EXPECT_FLOAT_EQ(screen_fit::AspectAdjustedFov(60.0f, 9, 16, 0.5f, 1080, 2340), 60.0f);
}

// The rects are x, y, width and height with y counted from the bottom of the screen. The notch
// rect therefore starts at 0 and ends at 2250, leaving its gap at the top, while the home bar rect
// starts at 100 and reaches the full 2340.
TEST(ScreenFitRules, SafeAreaStripsInCanvasUnits) {
  // A 90 px notch on a 2340 px screen is 73.85 canvas units at a 1920 reference: truncated to 73.
  const ScreenRect notch{0, 0, 1080, 2250};
  EXPECT_TRUE(screen_fit::SafeAreaIsShort(notch, 2340));
  EXPECT_EQ(screen_fit::HeaderY(notch, 2340, 1920.0f), -73.0f);
  const ScreenRect homeBar{0, 100, 1080, 2240};
  EXPECT_EQ(screen_fit::FooterPosLift(homeBar, 2340, 1920.0f), 82.0f);  // 82.05 truncated
  // A full or one-pixel-short safe area is no reason to move anything.
  EXPECT_FALSE(screen_fit::SafeAreaIsShort({0, 0, 1080, 2340}, 2340));
  EXPECT_FALSE(screen_fit::SafeAreaIsShort({0, 0, 1080, 2339}, 2340));

  // The unit is screen pixels per layout unit, 1080 / 1080 = 1, and the extra is what the layout
  // leaves over: 2340 - 1920 = 420. The footer strip gets 55% of that, 231, and a height fill gets
  // all of it. An exact 9:16 screen has nothing left over and gives no value, so callers must test
  // the result before reading it.
  const auto extra = screen_fit::ExtraHeightOf(1080, 2340, {1080.0f, 1920.0f});
  ASSERT_TRUE(extra);
  EXPECT_FLOAT_EQ(extra->unit, 1.0f);
  EXPECT_FLOAT_EQ(extra->pixels, 420.0f);
  EXPECT_FLOAT_EQ(screen_fit::FooterHeight(*extra), 231.0f);
  EXPECT_FLOAT_EQ(screen_fit::HeightFillGain(*extra), 420.0f);
  EXPECT_FALSE(screen_fit::ExtraHeightOf(1080, 1920, {1080.0f, 1920.0f}));

  // Anchors are the rect's corners as fractions of the screen: 54 / 1080 and 117 / 2340 give 0.05
  // for the lower corner, (54 + 972) / 1080 and (117 + 2106) / 2340 give 0.95 for the upper one.
  const screen_fit::Anchors a = screen_fit::SafeAreaAnchors({54, 117, 972, 2106}, 1080, 2340);
  EXPECT_FLOAT_EQ(a.min.x, 0.05f);
  EXPECT_FLOAT_EQ(a.min.y, 0.05f);
  EXPECT_FLOAT_EQ(a.max.x, 0.95f);
  EXPECT_FLOAT_EQ(a.max.y, 0.95f);
}

// A canvas (with or without a scaler) and its strips, on the manual clock, over a platform whose
// device has the given screen and safe area.
class FitComponentTest : public ::testing::Test {
 protected:
  FitComponentTest() : engine(std::make_unique<engine::ManualClock>()) {}
  // The screen size is not part of the engine object and would carry over into the next test, so
  // it goes back to 540x960 here, even after a failed assertion.
  ~FitComponentTest() override { engine::ApplyScreenSize(540, 960); }

  // Call this before Build, whose first frame already fits the scene to the screen. A second call
  // replaces the platform, which is how one test can go through several devices.
  void Screen(int w, int h, std::optional<ScreenRect> safe) {
    engine::Device device;
    device.SetScreenSize(w, h);
    device.SetSafeArea(safe);
    platform = std::make_unique<engine::PlatformServices>(device, engine::Folders::Under("/tmp", "/tmp"),
                                                          engine.jobs());
    engine::Screen::Set(w, h);
  }
  // Loads the scene and steps one frame, so the fits have been applied when it returns. The
  // header's (12, -5), the footer's height of 200 and the camera's 40 degrees are the scene values
  // that the tests compare against to tell a moved strip from an untouched one.
  engine::GameObject& Build(bool withScaler) {
    engine.scenes().Register("Fit", [this, withScaler](engine::Scene& s) {
      engine::GameObject& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<engine::RectTransform>();
      canvas.AddComponent<engine::Canvas>();
      if (withScaler) {
        canvas.AddComponent<engine::CanvasScaler>().referenceResolution = {1080.0f, 1920.0f};
        canvas.AddComponent<TovrinAppTmpl::CanvasScreenAutoFix>();
      }
      engine::GameObject& header = s.CreateObject("Header", &canvas.transform());
      header.AddComponent<engine::RectTransform>().anchoredPosition = {12.0f, -5.0f};
      header.AddComponent<SafeAreaUIHeader>();
      engine::GameObject& footer = s.CreateObject("Footer", &canvas.transform());
      footer.AddComponent<engine::RectTransform>().sizeDelta = {300.0f, 200.0f};
      footer.AddComponent<SafeAreaUIFooter>();
      footer.AddComponent<SafeAreaUIFooterPos>();
      engine::GameObject& camera = s.CreateObject("Camera");
      camera.AddComponent<engine::Camera>().fieldOfView = 40.0f;
      // The two camera fits can share a camera because they are checked on different fields: one
      // widens the field of view, the other narrows the viewport rect.
      camera.AddComponent<CameraScreenAutoFix>();
      camera.AddComponent<TovrinAppTmpl::CameraAspectFixed>();
    });
    engine.scenes().LoadScene("Fit");
    engine.StepFrame();
    return *engine::GameObject::Find("Canvas");
  }
  engine::RectTransform& Rect(const char* name) {
    return *engine::GameObject::Find(name)->GetComponent<engine::RectTransform>();
  }
  template <class T>
  bool Has(const char* name) {
    T* c = engine::GameObject::Find(name)->GetComponent<T>();
    // A component whose destruction is queued may still be found on its object, so it counts as
    // gone already.
    return c && !c->IsDestroyQueued();
  }
  // Takes 30 frames as one second and rounds to whole frames: 0.05 s is 1.5 frames and steps 2,
  // 0.1 s steps 3.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s * 30.0)); ++i) engine.StepFrame();
  }

  engine::Engine engine;
  // Declared after the engine so that it is destroyed first: it was built on the engine's job
  // system.
  std::unique_ptr<engine::PlatformServices> platform;
};

TEST_F(FitComponentTest, ATallNotchedScreenMovesTheStripsAndTheFitsThatAreDoneGoAfterATenthOfASecond) {
  Screen(1080, 2340, ScreenRect{0, 100, 1080, 2150});  // 90 px notch, 100 px home bar
  engine::GameObject& canvas = Build(true);
  EXPECT_EQ(canvas.GetComponent<engine::CanvasScaler>()->matchWidthOrHeight, 0.0f);
  EXPECT_EQ(Rect("Header").anchoredPosition, glm::vec2(12.0f, -73.0f));
  EXPECT_EQ(Rect("Footer").anchoredPosition.y, 82.0f);
  EXPECT_FLOAT_EQ(Rect("Footer").sizeDelta.y, 231.0f);
  auto* camera = engine::GameObject::Find("Camera")->GetComponent<engine::Camera>();
  EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f * 1.21875f);
  // The viewport is (1080 / 2340) / 0.5625 = 0.8205 of the screen high, which leaves a bar of
  // about 0.0897 below it.
  EXPECT_NEAR(camera->rect.y, (1.0f - (1080.0f / 2340.0f) / 0.5625f) / 2.0f, 1e-5f);

  // This steps 2 frames after the one in Build, too early for the fits to have gone; the next call
  // adds 3 more and takes the total past a tenth of a second.
  Seconds(0.05);
  EXPECT_TRUE(Has<SafeAreaUIHeader>("Header"));
  Seconds(0.1);
  EXPECT_FALSE(Has<SafeAreaUIHeader>("Header"));
  EXPECT_FALSE(Has<SafeAreaUIFooterPos>("Footer"));
  EXPECT_TRUE(Has<SafeAreaUIFooter>("Footer"));  // the height fit stays: it has nothing to finish
}

TEST_F(FitComponentTest, AFullOrOnePixelShortSafeAreaMovesNothingAndTheFitsStillGo) {
  for (const ScreenRect safe : {ScreenRect{0, 0, 1080, 1920}, ScreenRect{0, 0, 1080, 1919}}) {
    // Each pass builds objects with the same names, so the previous scene has to be gone before
    // Find looks for them. On the first pass there is nothing to unload.
    engine.scenes().UnloadSceneAsync("Fit");
    engine.StepFrame();
    Screen(1080, 1920, safe);
    Build(true);
    EXPECT_EQ(Rect("Header").anchoredPosition, glm::vec2(12.0f, -5.0f));
    EXPECT_EQ(Rect("Footer").anchoredPosition.y, 0.0f);
    EXPECT_EQ(Rect("Footer").sizeDelta.y, 200.0f);
    Seconds(0.2);
    EXPECT_FALSE(Has<SafeAreaUIHeader>("Header")) << safe.height;
    EXPECT_FALSE(Has<SafeAreaUIFooterPos>("Footer")) << safe.height;
  }
}

// Without a scaler there is no reference resolution to turn pixels into canvas units. The fits
// then have no result to apply, and since they count as unfinished they are still there after half
// a second, unlike in the tests above.
TEST_F(FitComponentTest, WithoutACanvasScalerTheStripsStayPutAndKeepTheirFits) {
  Screen(1080, 2340, ScreenRect{0, 100, 1080, 2150});
  Build(false);
  Seconds(0.5);
  EXPECT_EQ(Rect("Header").anchoredPosition, glm::vec2(12.0f, -5.0f));
  EXPECT_TRUE(Has<SafeAreaUIHeader>("Header"));
  EXPECT_TRUE(Has<SafeAreaUIFooterPos>("Footer"));
  EXPECT_EQ(Rect("Footer").sizeDelta.y, 200.0f);
}

TEST_F(FitComponentTest, AResizedWindowFitsAgainFromTheSceneValuesWithTheInsetsKept) {
  Screen(540, 960, ScreenRect{0, 50, 540, 865});  // 45 px notch, 50 px home bar
  Build(true);
  EXPECT_EQ(Rect("Header").anchoredPosition.y, -90.0f);
  EXPECT_EQ(Rect("Footer").anchoredPosition.y, 100.0f);
  // Long enough for the header's and footer's position fits to finish and go, so the resize below
  // has to work without them still waiting on their objects.
  Seconds(0.3);

  engine::ApplyScreenSize(1080, 2340);  // the same insets on the bigger window
  EXPECT_EQ(platform->device.safeArea(), (ScreenRect{0, 50, 1080, 2245}));
  engine.StepFrame();
  engine.StepFrame();
  EXPECT_EQ(Rect("Header").anchoredPosition.y, -36.0f);  // 45 × 1920 / 2340 = 36.9
  EXPECT_EQ(Rect("Footer").anchoredPosition.y, 41.0f);   // 50 × 1920 / 2340 = 41.03
  EXPECT_FLOAT_EQ(Rect("Footer").sizeDelta.y, 231.0f);
  EXPECT_FLOAT_EQ(engine::GameObject::Find("Camera")->GetComponent<engine::Camera>()->fieldOfView,
                  40.0f * 1.21875f);
  Seconds(0.3);
  EXPECT_FALSE(Has<SafeAreaUIHeader>("Header"));

  // Returning to the first size shows that nothing adds up over resizes: a fit that started from
  // the last result would leave the camera at 48.75 degrees or the footer at 231.
  engine::ApplyScreenSize(540, 960);  // and back: the scene's own values return
  engine.StepFrame();
  engine.StepFrame();
  EXPECT_EQ(Rect("Header").anchoredPosition.y, -90.0f);
  EXPECT_EQ(Rect("Footer").sizeDelta.y, 200.0f);
  EXPECT_FLOAT_EQ(engine::GameObject::Find("Camera")->GetComponent<engine::Camera>()->fieldOfView, 40.0f);
}

// ---- A running stage -------------------------------------------------------------------------

// A still hoop with no time limit, as the training menu starts it.
AutomationStart TrainingA() {
  AutomationStart s;
  // The parser returns its error text, empty on success. EXPECT is used because ASSERT cannot
  // appear in a function that returns a value.
  EXPECT_EQ(ParseAutomationStart("training:A,9999,100", s), "");
  return s;
}

// The shortest flick (in frames) at the ring that scores on this screen, or 0.
int ScoringFlick(StageHarness& h, int from, int to) {
  // Tries one flick length after another and compares the goal count before and after each. The
  // 110 frames give the ball time to finish its flight, so a goal is credited to the flick that
  // made it. A refused flick ends the search with 0, which no caller can mistake for a length
  // because the search starts at 3.
  for (int frames = from; frames <= to; ++frames) {
    const int goals = h.controller()->numGoal;
    if (!h.Flick(h.ScreenOf(h.ringCenter()), frames)) return 0;
    h.Frames(110);
    if (h.controller()->numGoal > goals) return frames;
  }
  return 0;
}

TEST(ScreenFitStage, AStageResizedToATallPhoneFitsAgainAndAFlickOnTheHoopStillScores) {
  StageHarness h;
  ASSERT_TRUE(h.Play(TrainingA()));
  const float fov = h.camera().fieldOfView;
  const int frames = ScoringFlick(h, 3, 12);
  ASSERT_GT(frames, 0) << "no flick on the hoop scored at 540x960";

  engine::ApplyScreenSize(1080, 2340);
  h.Frames(2);
  EXPECT_FLOAT_EQ(h.camera().fieldOfView, fov * 1.21875f);
  for (engine::CanvasScaler* s : engine::FindObjectsOfType<engine::CanvasScaler>())
    EXPECT_EQ(s->matchWidthOrHeight, 0.0f) << s->gameObject().name();
  // Counted again after the resize, so that the goal from the search above cannot satisfy the
  // check below.
  const int goals = h.controller()->numGoal;
  ASSERT_TRUE(h.Flick(h.ScreenOf(h.ringCenter()), frames));
  h.Frames(110);
  EXPECT_GT(h.controller()->numGoal, goals) << "the same flick missed after the resize";
  engine::ApplyScreenSize(540, 960);
}

TEST(ScreenFitStage, EscapePausesARunningStageAndResumesIt) {
  StageHarness h;
  ASSERT_TRUE(h.Play(TrainingA()));
  h.engine().input().PushKey(engine::Key::Escape);
  h.Frames(2);
  EXPECT_EQ(h.engine().timeState().timeScale, 0.0);
  EXPECT_TRUE(engine::GameObject::Find("PushedResumeButton")->activeInHierarchy());
  // The second Escape works by way of the resume button, so it has to wait until the button can be
  // pressed; sent while the pause panel is still coming up, it could be lost.
  ASSERT_TRUE(h.Until(
      [] {
        auto* b = engine::GameObject::Find("PushedResumeButton")->GetComponent<engine::Button>();
        return b->IsInteractable();
      },
      60));
  h.engine().input().PushKey(engine::Key::Escape);
  ASSERT_TRUE(h.Until([&] { return h.engine().timeState().timeScale == 1.0; }, 60));
  EXPECT_EQ(h.controller()->state, GameController::GameState::PLAYING);
}

TEST_F(MenuTest, EscapeClosesTheTopDialogAndNoKeyPressesTheDestructiveButtonOfAMessage) {
  Boot();
  Open("OnClickPlay0", "DialogCourseSelect");
  // A confirmation over the dialog whose red button destroys something: Escape, Return and
  // Space all press the safe button, and none reaches the dialog's close button under it.
  for (engine::Key key : {engine::Key::Escape, engine::Key::Return, engine::Key::Space}) {
    SCOPED_TRACE(static_cast<int>(key));
    bool safe = false, destroyed = false;
    // The callbacks hold references to this pass's locals. The wait below asserts that the first
    // one has run before the pass ends.
    AppManager::Instance()->ShowCommonMessageDialog(
        "Wipe everything?", "Cancel", false, [&] { safe = true; }, "Sure?", "Wipe", true, [&] { destroyed = true; });
    h.Frames(20);
    h.engine().input().PushKey(key);
    ASSERT_TRUE(h.Until([&] { return safe; }, 30));
    EXPECT_FALSE(destroyed);
    // The phase would have left SelectCourse if the key had also reached the dialog under the
    // message.
    EXPECT_EQ(AppManager::currentGamePhase, GamePhase::SelectCourse);
    h.Frames(20);
  }

  h.engine().input().PushKey(engine::Key::Escape);
  h.Frames(1);
  // The phase changes within a frame of the key, while the dialog's scene takes longer to unload
  // and is waited for separately.
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);  // as the close button's press does
  ASSERT_TRUE(h.Until([&] { return !Loaded("DialogCourseSelect"); }));
}

}  // namespace
