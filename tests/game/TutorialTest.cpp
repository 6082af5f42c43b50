// The tutorial overlay on the first stage of the first course: its start rule, the finger's
// passes on game time, the help switch and the pause panel's room for the score list.
#include <gtest/gtest.h>

#include <memory>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/Pause.h"
#include "My/Script/Controller/TutorialController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "StageHarness.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRasterizer.h"
#include "engine/ui/UiMath.h"

namespace {

class Tutorial : public ::testing::Test {
 protected:
  // Boots to the title, lets `prepare` change the player's data, then starts course `course`.
  template <class F>
  bool StartCourse(int course, F&& prepare) {
    if (!game->BootToTitle()) return false;
    prepare(*DataManager::Instance());
    AutomationStart start;
    start.kind = AutomationStart::Kind::Course;
    start.course = course;
    if (!Automation::StartRequested(start)) return false;
    return game->Until(
        [this] {
          return game->controller() && game->controller()->state == GameController::GameState::PLAYING;
        },
        1200);
  }
  bool StartCourse(int course) {
    return StartCourse(course, [](DataManager&) {});
  }
  TutorialController& tuto() { return *engine::FindObjectOfType<TutorialController>(true); }
  engine::RectTransform& finger() { return *tuto().rectFingerPosition; }
  float FingerAngle() { return finger().transform().localEulerAngles().z; }
  float FingerAlpha() { return tuto().canvGpFinger->alpha; }
  // Game-time seconds on the manual clock (30 frames a second).
  void Seconds(double s) { game->Frames(static_cast<int>(s * 30.0 + 0.5)); }
  bool SwitchShown() { return tuto().objSwitchHelpArea->activeInHierarchy(); }
  bool NotesShown() {
    return tuto().objHelpHeight->activeInHierarchy() && tuto().objHelpPower->activeInHierarchy();
  }

  std::unique_ptr<StageHarness> game = std::make_unique<StageHarness>();
};

TEST_F(Tutorial, TheFingerPressesSwipesAndLiftsOnGameTimeAndStartsEachPassAtThePressPoint) {
  ASSERT_TRUE(StartCourse(1));
  TutorialController& t = tuto();
  ASSERT_TRUE(t.IsTutorialOn || (game->Frames(1), t.IsTutorialOn));
  EXPECT_TRUE(SwitchShown());
  EXPECT_FALSE(t.isFingerShown());  // the first pass waits
  Seconds(t.timeLoopWaiting + 0.05);
  ASSERT_TRUE(t.isFingerShown());
  EXPECT_TRUE(NotesShown());
  // Below the middle of the screen, the release point above the press point.
  EXPECT_LT(t.shotPos.y, 0.0f);
  EXPECT_GT(t.releasePos.y, t.shotPos.y + 100.0f);
  EXPECT_NEAR(finger().anchoredPosition.y, t.shotPos.y, 1.0f);

  Seconds(t.timeFingerDown);
  EXPECT_NEAR(FingerAngle(), t.angelZNormal + t.angleZforFingerDown, 0.5f);
  EXPECT_NEAR(finger().anchoredPosition.y, t.shotPos.y, 1.0f);  // the swipe waits a moment

  // Paused, everything stands still.
  game->controller()->PushedPause();
  const glm::vec2 at = finger().anchoredPosition;
  game->Frames(30);
  EXPECT_EQ(finger().anchoredPosition, at);
  game->controller()->PushedResume();

  Seconds(t.timeSwipingWait + t.timeSwiping);
  EXPECT_NEAR(finger().anchoredPosition.y, t.releasePos.y, 1.0f);
  Seconds(t.timeFinerUp);
  EXPECT_NEAR(FingerAlpha(), 0.0f, 0.01f);
  EXPECT_NEAR(finger().transform().localScale().x, t.scaleUpSize, 0.01f);
  // The next pass begins a loop wait after the fade: back at the press point, whole again.
  Seconds(t.timeLoopWaiting - t.timeFinerUp + 0.1);
  EXPECT_NEAR(finger().anchoredPosition.y, t.shotPos.y, 1.0f);
  EXPECT_NEAR(FingerAlpha(), 1.0f, 0.01f);

  // Cut short mid-swipe by the switch, the next pass starts again at the press point, at once.
  Seconds(t.timeFingerDown + t.timeSwipingWait + t.timeSwiping / 2);
  ASSERT_TRUE(game->Tap("SwitchHelp"));
  EXPECT_FALSE(t.isFingerShown());
  EXPECT_FALSE(NotesShown());
  EXPECT_TRUE(SwitchShown());
  EXPECT_FALSE(DataManager::Instance()->SwitchOnOffHelp);
  ASSERT_TRUE(game->Tap("SwitchHelp"));
  EXPECT_TRUE(t.isFingerShown());
  EXPECT_NEAR(finger().anchoredPosition.y, t.shotPos.y, 1.0f);
  EXPECT_LT(FingerAngle(), t.angelZNormal + t.angleZforFingerDown / 2);  // pressing down anew
  EXPECT_TRUE(DataManager::Instance()->SwitchOnOffHelp);
}

// Where things sit while the help shows: the notes beside the finger's swipe, not across it;
// the help switch clear of the combo pop-up and apart from its own caption. Boxes in screen
// pixels (x0, y0, x1, y1); a text by the size its letters take.
TEST_F(Tutorial, TheNotesAndTheSwitchKeepClearOfTheSwipeAndTheComboPopUp) {
  ASSERT_TRUE(StartCourse(1));
  TutorialController& t = tuto();
  Seconds(t.timeLoopWaiting + 0.05);
  ASSERT_TRUE(t.isFingerShown());
  auto box = [](engine::GameObject& o) { return engine::BoundsOf(o.GetComponent<engine::RectTransform>()->GetWorldCorners()); };
  auto apart = [](glm::vec4 a, glm::vec4 b) { return a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y; };
  glm::vec4 swipe = box(finger().gameObject());
  Seconds(t.timeFingerDown + t.timeSwipingWait + t.timeSwiping);
  const glm::vec4 released = box(finger().gameObject());
  swipe = {std::min(swipe.x, released.x), std::min(swipe.y, released.y), std::max(swipe.z, released.z),
           std::max(swipe.w, released.w)};
  EXPECT_TRUE(apart(box(*t.objHelpHeight), swipe));
  EXPECT_TRUE(apart(box(*t.objHelpPower), swipe));

  engine::GameObject& area = *t.objSwitchHelpArea;
  engine::Text& caption = *area.transform().Find("Caption")->gameObject().GetComponent<engine::Text>();
  const float scale = box(area).z - box(area).x;  // pixels across the 300-unit area
  const float unit = scale / 300.0f;
  const glm::vec4 captionBox = box(caption.gameObject());
  const float captionRight = captionBox.z;  // drawn flush right
  const float captionLeft = captionRight - caption.drawnSize().x * unit;
  EXPECT_GE(captionLeft, captionBox.x - 1.0f);
  EXPECT_GE(box(t.switchHelp->gameObject()).x - captionRight, 8.0f * unit);

  engine::TextRasterizer measure(engine::EventSystem::current()->fonts());
  for (const char* name : {"TextCombo", "TextComboNum"}) {
    SCOPED_TRACE(name);
    engine::GameObject* popup = engine::GameObject::Find(name);
    ASSERT_NE(popup, nullptr);
    engine::Text& text = *popup->GetComponentInChildren<engine::Text>(true);
    engine::TextStyle style;
    style.pixelSize = static_cast<int>(text.fontSize * unit + 0.5f);
    style.bold = text.bold;
    const auto size = measure.Measure(std::string(name) == "TextCombo" ? text.text : "88", style);
    const glm::vec4 at = box(text.gameObject());
    const glm::vec2 centre{(at.x + at.z) / 2, (at.y + at.w) / 2};
    // Where it comes to rest (it pops in from larger), with a little room; the number with two
    // digits.
    const glm::vec2 half = glm::vec2(size.width, size.height) * (1.1f / 2);
    EXPECT_TRUE(apart({centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y}, box(area)));
  }
}

TEST_F(Tutorial, WithHelpOffOnlyTheSwitchShowsAndTurningItOnStartsTheFingerAtOnce) {
  ASSERT_TRUE(StartCourse(1, [](DataManager& d) { d.SetAndSaveSwitchOnOffHelp(false); }));
  Seconds(tuto().timeLoopWaiting + 1.0);
  EXPECT_TRUE(SwitchShown());
  EXPECT_FALSE(tuto().isFingerShown());
  EXPECT_FALSE(NotesShown());
  ASSERT_TRUE(game->Tap("SwitchHelp"));
  EXPECT_TRUE(tuto().isFingerShown());
  EXPECT_TRUE(NotesShown());
}

TEST_F(Tutorial, PausingMakesRoomForTheScoreListOnlyWithHelpOnAndResumingHidesIt) {
  ASSERT_TRUE(StartCourse(1));
  game->Frames(2);
  TutorialController& t = tuto();
  const glm::vec2 normal = t.rectPauseButtons->anchoredPosition;
  const int rects = AdsManager::Instance()->showRectCalls();
  ASSERT_TRUE(game->Tap("PushedPauseButton"));
  EXPECT_EQ(t.rectPauseButtons->anchoredPosition, t.anchPauseButtonsInTuto);
  EXPECT_NE(t.anchPauseButtonsInTuto, normal);
  EXPECT_TRUE(t.objScoreList->activeInHierarchy());
  EXPECT_EQ(AdsManager::Instance()->showRectCalls(), rects);  // no rectangle ad over the lesson

  // The switch still answers while paused, and takes the list along.
  t.switchHelp->slider->SetValue(0.0f);
  EXPECT_FALSE(t.objScoreList->activeSelf());
  t.switchHelp->slider->SetValue(1.0f);
  EXPECT_TRUE(t.objScoreList->activeSelf());

  game->Frames(15);
  ASSERT_TRUE(game->Tap("PushedResumeButton"));
  EXPECT_FALSE(t.objScoreList->activeSelf());

  t.switchHelp->slider->SetValue(0.0f);
  game->Frames(2);
  ASSERT_TRUE(game->Tap("PushedPauseButton"));
  EXPECT_FALSE(t.objScoreList->activeSelf());
}

TEST_F(Tutorial, TheEndOfTheStageStopsItAndTakesTheSwitchAway) {
  ASSERT_TRUE(StartCourse(1));
  Seconds(tuto().timeLoopWaiting + 0.5);
  ASSERT_TRUE(tuto().isFingerShown());
  ASSERT_TRUE(game->Until([this] { return game->controller()->state != GameController::GameState::PLAYING; },
                          40 * 30));
  EXPECT_FALSE(tuto().isFingerShown());
  EXPECT_FALSE(NotesShown());
  EXPECT_FALSE(SwitchShown());
  EXPECT_TRUE(tuto().IsTutorialOn);
}

TEST_F(Tutorial, ShowsOnlyOnTheFirstStageOfCourseOneWhileSwitchedOnAndNotToAPlayerWhoIsPastIt) {
  struct Case {
    const char* what;
    int course;
    int bestCourse1;
    bool firstTuto, tutoOn;
    bool shown, tutoOnAfter;
  } cases[] = {
      {"first play", 1, -1, true, true, true, true},
      {"switched off", 1, -1, true, false, false, false},
      {"bests of 4999", 1, 4999, true, true, true, true},
      {"bests of 5000 on the first play", 1, 5000, true, true, false, false},
      {"bests of 5000 after the first play", 1, 5000, false, true, true, true},
      {"course 2", 2, 16000, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.reset();
    game = std::make_unique<StageHarness>();
    ASSERT_TRUE(StartCourse(c.course, [&](DataManager& d) {
      d.dicCourseBestScore["1"] = c.bestCourse1;
      if (c.course == 2) d.dicCourseBestScore["1"] = 16000;
      d.IsFirstTuto = c.firstTuto;
      d.SetAndSaveTutoSwitchOnOff(c.tutoOn);
    }));
    game->Frames(2);
    TutorialController* t = engine::FindObjectOfType<TutorialController>(true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->IsTutorialOn, c.shown);
    EXPECT_EQ(t->objSwitchHelpArea->activeInHierarchy(), c.shown);
    EXPECT_EQ(DataManager::Instance()->TutoSwitchOnOff, c.tutoOnAfter);
    if (c.course == 1 && c.tutoOn) {
      EXPECT_EQ(DataManager::Instance()->IsFirstTuto, c.firstTuto && c.bestCourse1 < 5000);
    }
  }
}

}  // namespace
