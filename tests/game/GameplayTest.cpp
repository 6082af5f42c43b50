// The stage as a player meets it: the shot mapping, the launcher's balls, goal scoring through
// the real trigger zones, the countdown, the hoop's paths, the stage's buttons and its log rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Objects/Goal.h"
#include "My/Script/Objects/GoalUnderSquare.h"
#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "HumanFlick.h"
#include "StageHarness.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {
using starts::Course;
using starts::Training;

// ---- The shot mapping, on the launcher's own numbers -------------------------------------

TEST(ShotMapping, FlickLengthSetsTheSpeed) {
  // Between 0.1 s and 0.55 s the speed falls in a straight line from 34 to 8, and outside that
  // range it stays at the nearer end. A flick of 0.2 s is 100 of the 450 ms along: 34 - 26 * 100 /
  // 450 = 28.2.
  Launcher launcher;
  const struct {
    float seconds, speed;
  } cases[] = {{0.05f, 34.0f},  {0.1f, 34.0f}, {0.2f, 34.0f - 26.0f * 1000.0f / 4500.0f},
               {0.325f, 21.0f}, {0.55f, 8.0f}, {0.6f, 8.0f},
               {1.0f, 8.0f}};
  for (const auto& c : cases) EXPECT_NEAR(launcher.ShotPowerFor(c.seconds), c.speed, 1e-4f) << c.seconds;
}

TEST(ShotMapping, ViewportRoundsToThreeDecimalsHalvesAwayFromZero) {
  // 0.0625 is exact in binary, so times 1000 it is a true tie at 62.5. The pair with both signs
  // tells rounding away from zero from rounding up or to even.
  const struct {
    float in, out;
  } cases[] = {{0.0625f, 0.063f}, {-0.0625f, -0.063f}, {0.1234f, 0.123f}, {0.12351f, 0.124f},
               {0.4996f, 0.5f},   {1.0f, 1.0f},        {0.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Launcher::RoundViewport(c.in), c.out) << c.in;
}

class AimTest : public ::testing::Test {
 protected:
  AimTest() : engine(std::make_unique<engine::ManualClock>()) {
    // The pixel positions in these tests only have a meaning for this screen size; (270, 480) is
    // its centre.
    engine::Screen::Set(540, 960);
    engine.scenes().Register("S", [](engine::Scene&) {});
    scene = engine.scenes().LoadScene("S");
    camera = &scene->CreateObject("Camera").AddComponent<engine::Camera>();
  }
  engine::Engine engine;
  engine::Scene* scene = nullptr;
  engine::Camera* camera = nullptr;
  Launcher launcher;
};

TEST_F(AimTest, DirectionPointsAtTheLiftedPointUnderTheFingerAtTargetDepth) {
  // The screen centre at depth 22 in front of a camera at the origin is (0, 0, 22).
  const glm::vec3 shotPoint{0.0f, -2.0f, 5.0f};
  const glm::vec3 d = launcher.ShotDirection(*camera, {270.0f, 480.0f}, 21.0f, shotPoint);
  // The aim point is lifted by 310 / 21, about 14.76. From the shot point that leaves (0, 16.76,
  // 17) to cover, which normalizes to about (0, 0.702, 0.712).
  const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, 310.0f / 21.0f, 22.0f) - shotPoint);
  EXPECT_NEAR(glm::length(d - expected), 0.0f, 1e-5f);
  // Release points that round to the same viewport cell throw exactly alike.
  EXPECT_EQ(launcher.ShotDirection(*camera, {300.10f, 700.0f}, 21.0f, shotPoint),
            launcher.ShotDirection(*camera, {300.15f, 700.1f}, 21.0f, shotPoint));
  // One pixel is 1/540 of the width, about 0.00185, which is more than a rounding step of 0.001.
  // Here 300 gives 0.556 and 301 gives 0.557, so the directions must differ.
  EXPECT_NE(launcher.ShotDirection(*camera, {300.0f, 700.0f}, 21.0f, shotPoint),
            launcher.ShotDirection(*camera, {301.0f, 700.0f}, 21.0f, shotPoint));
}

TEST_F(AimTest, AnAimPointOnTheShotPointGivesNoDirection) {
  // The same lifted point as in the test above, now used as the shot point. The difference then
  // has no length and cannot be normalized, so the answer is the zero vector; a thousandth of a
  // unit away there is a direction again.
  const glm::vec3 aim{0.0f, 310.0f / 21.0f, 22.0f};
  EXPECT_EQ(launcher.ShotDirection(*camera, {270.0f, 480.0f}, 21.0f, aim), glm::vec3(0.0f));
  EXPECT_NE(launcher.ShotDirection(*camera, {270.0f, 480.0f}, 21.0f, aim + glm::vec3(0.0f, 0.001f, 0.0f)),
            glm::vec3(0.0f));
}

// ---- What a ball touches ----------------------------------------------------------------

TEST(BallContacts, TheLaunchPadAndTheNetKeepASwishEverythingElseSpoilsIt) {
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine.FixFrameRate(50);
  engine::PhysicsWorld world;
  engine.AddSystem(world);
  engine::Layers::Define(8, "Ball");
  engine.scenes().Register("S", [](engine::Scene&) {});
  engine::Scene* scene = engine.scenes().LoadScene("S");
  std::vector<Ball*> balls;
  const char* surfaces[] = {"LaunchPad", "GoalNet", "Floor", "BackBoard"};
  for (int i = 0; i < 4; ++i) {
    // Boxes 2 wide stand 3 apart, so a ball falling straight down meets only its own surface and
    // the four results stay separate.
    const float x = 3.0f * static_cast<float>(i);
    auto& box = scene->CreateObject(surfaces[i]);
    box.transform().SetPosition({x, 0.0f, 10.0f});
    box.AddComponent<engine::BoxCollider>().size = {2.0f, 0.2f, 2.0f};
    auto& ball = scene->CreateObject("ball");
    ball.SetLayer(8);
    ball.transform().SetPosition({x, 1.0f, 10.0f});
    ball.AddComponent<engine::SphereCollider>().radius = 0.45f;
    ball.AddComponent<engine::Rigidbody>();
    balls.push_back(&ball.AddComponent<Ball>());
  }
  // Each ball has 0.45 to fall, from its underside at 0.55 to the top of the box at 0.1. Fifty
  // frames at 50 a second give it a full second to land.
  for (int i = 0; i < 50; ++i) engine.StepFrame();
  EXPECT_TRUE(balls[0]->isNoTouch);
  EXPECT_TRUE(balls[1]->isNoTouch);
  EXPECT_FALSE(balls[2]->isNoTouch);
  EXPECT_FALSE(balls[3]->isNoTouch);
  EXPECT_EQ(balls[0]->countSE, 0);
  EXPECT_GE(balls[2]->countSE, 1);  // far from the launcher a bounce is heard
}

// ---- The stage ------------------------------------------------------------------------

// ---- The play log --------------------------------------------------------------------

std::vector<std::vector<long long>> Rows(const std::string& file, const std::string& sql) {
  // An open or prepare that fails gives no rows, which a test expecting rows then reports as a
  // mismatch. Opening read-only keeps a check from creating or changing the game's log. A NULL
  // column reads as 0.
  std::vector<std::vector<long long>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed all the
    // same.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<long long> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) row.push_back(sqlite3_column_int64(st, i));
      rows.push_back(row);
    }
  }
  // Finalizing comes before closing, since a connection with a live statement refuses to close.
  // After a failed prepare `st` is null, and finalizing null does nothing.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// One running stage and the moves a test makes in it.
struct StagePlay {
  // The pointers are filled only once the stage is running, so nothing else in this struct may be
  // used before Start has returned true.
  bool Start(const AutomationStart& start) {
    if (!h.Play(start)) return false;
    ctrl = h.controller();
    launcher = h.launcher();
    under = ctrl->objGoal->GetComponentInChildren<GoalUnderSquare>(true);
    return true;
  }
  // A ball of the scene's own template let go above the ring.
  Ball& Drop(int serial, bool touched = true, bool colour = false, glm::vec3 offset = {0.0f, 2.5f, 0.0f},
             glm::vec3 velocity = {0.0f, -2.0f, 0.0f}) {
    engine::GameObject& o =
        engine::Instantiate(colour ? launcher->ballCLTemplate : launcher->ballTemplate,
                            "test_ball_" + std::to_string(serial), &launcher->tfBalls->transform());
    // Instantiating the template skips the launcher's own steps, so the layer, the tag, the serial
    // and the colour flag that a shot ball carries are set here by hand.
    o.SetLayer(engine::LayerOf("Ball"));
    o.SetTag("activeball");
    o.transform().SetPosition(h.ringCenter() + offset);
    o.GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
    Ball& b = *o.GetComponent<Ball>();
    b.iSiriNo = serial;
    b.isColorBall = colour;
    h.Frames(1);  // the ball's first frame marks it clean
    // This has to follow the frame above: set any earlier, the mark would be wiped by the ball's
    // first frame and the goal would count as a swish.
    if (touched) b.isNoTouch = false;
    return b;
  }
  // Drops a ball through the ring and waits until it is counted or gone; the points it earned.
  int Goal(int serial, bool touched = true, bool colour = false) {
    // Points are the rise in the stage's score, so a ball that is counted but earns nothing gives
    // 0, the same as one that misses.
    const int before = ctrl->score;
    // The reference turns empty when the ball is destroyed, and the condition below tests that
    // first, before it reads anything from the ball. Otherwise the wait ends when the goal is
    // counted, when the ball is below a height of 3, or after 150 frames.
    engine::Ref<Ball> ref(Drop(serial, touched, colour));
    h.Until(
        [&] {
          return !ref || ref->checkGoalUpper == Ball::CountedGoal || ref->transform().position().y < 3.0f;
        },
        150);
    return ctrl->score - before;
  }
  std::vector<engine::PlayedEffect> Effects(const std::string& name) {
    std::vector<engine::PlayedEffect> out;
    for (const auto& e : h.audio().PlayedEffects())
      if (e.name == name) out.push_back(e);
    return out;
  }
  std::string Shown(const engine::Ref<EffectText>& t) { return t->animText->text()->text; }
  std::string TimeText() { return ctrl->textTimeLeft->animText->text()->text; }

  StageHarness h;
  GameController* ctrl = nullptr;
  Launcher* launcher = nullptr;
  GoalUnderSquare* under = nullptr;
};

class StageTest : public ::testing::Test, public StagePlay {
 protected:
  void Start(const AutomationStart& start = Course(1)) { ASSERT_TRUE(StagePlay::Start(start)); }
};

TEST_F(StageTest, BallsAreNamedAndNumberedAndEveryFifthIsAColourBall) {
  Start();
  std::vector<std::string> names;
  std::vector<int> colours;
  for (int i = 0; i < 15; ++i) {
    // The state alone is not enough to go on: `objBall` is dereferenced next, so the wait also
    // asks for the ball itself.
    ASSERT_TRUE(h.Until([&] { return launcher->state == LauncherState::Ready && launcher->objBall; }, 200));
    Ball& b = *launcher->objBall;
    EXPECT_EQ(b.iSiriNo, i + 1);
    EXPECT_TRUE(b.gameObject().CompareTag("readyball"));
    names.push_back(b.gameObject().name());
    if (b.isColorBall) colours.push_back(b.iSiriNo);
    ASSERT_TRUE(h.Flick({100.0f, 900.0f}, 3));
  }
  // Names count from 0 and serials from 1, so "ball_4" has serial 5 and is the first colour ball.
  EXPECT_EQ(names.front(), "ball_0");
  EXPECT_EQ(names.back(), "ball_14");
  EXPECT_EQ(colours, (std::vector<int>{5, 10, 15}));
  EXPECT_EQ(ctrl->numShot, 15);
}

TEST_F(StageTest, TheStageNameScoreAndTimeNeverRunIntoEachOther) {
  Start();
  engine::Text& stage = *ctrl->textStage;
  engine::Text& score = *ctrl->textScore;
  auto* timeRect = ctrl->textTimeLeft->GetComponent<engine::RectTransform>();
  // Corner 0 lies on the left edge and corner 2 on the right, so comparing their x is enough to
  // show that the three boxes stand in a row without overlap.
  auto left = [](engine::Component& c) {
    return c.GetComponent<engine::RectTransform>()->GetWorldCorners()[0].x;
  };
  auto right = [](engine::Component& c) {
    return c.GetComponent<engine::RectTransform>()->GetWorldCorners()[2].x;
  };
  EXPECT_LE(right(stage), left(score));
  EXPECT_LE(right(score), timeRect->GetWorldCorners()[0].x);

  // Every text fits its own box: a usual score at full size, a huge one shrunk.
  struct Case {
    const char* stageName;
    const char* points;
    bool fullSize;
  };
  for (const Case& c : {Case{"final", "22,200", true}, Case{"final", "24,999,990", false}}) {
    stage.text = c.stageName;
    score.text = c.points;
    for (engine::Text* t : {&stage, &score}) {
      const glm::vec2 box = t->GetComponent<engine::RectTransform>()->size();
      // Changing `text` does not by itself bring the measured size up to date. Rebuild lays the
      // new text out for this box and has to run before pixelSize and renderedFontSize are read.
      ASSERT_TRUE(t->Rebuild(1.0f, box));
      // The outline adds its width on both sides, so it is taken off twice before the text is
      // compared with the box, with 8 pixels of slack.
      EXPECT_LE(t->pixelSize().x - 2 * (t->outline ? static_cast<int>(t->outlineWidth) : 0), box.x + 8)
          << t->text;
    }
    // A text that was not shrunk is drawn at the font size it asks for, which is how `fullSize` is
    // checked.
    EXPECT_EQ(score.renderedFontSize() == score.fontSize, c.fullSize) << c.points;
  }
}

TEST_F(StageTest, ATouchWithoutMovementFiresNothingHoverStartsNothingAndALongHoldThrowsTheBallAway) {
  Start();
  ASSERT_TRUE(h.Until([&] { return launcher->state == LauncherState::Ready; }, 200));
  Ball* first = launcher->objBall.Get();
  const glm::vec2 at = h.ScreenOf(first->transform().position());
  // Press and release arrive in one frame without a movement between them, so there is no
  // direction to throw in. The ball stays where it is and no shot is counted.
  h.Push(engine::PointerAction::Down, at);
  h.Push(engine::PointerAction::Up, at);
  h.Frames(3);
  EXPECT_EQ(ctrl->numShot, 0);
  EXPECT_EQ(launcher->state, LauncherState::Ready);
  EXPECT_EQ(launcher->v2TouchPos, at);  // the grab stays
  // The mouse wandering off with its button up is no flick: nothing is timed, nothing thrown.
  for (int i = 1; i <= 10; ++i) {
    h.Push(engine::PointerAction::Move, at + glm::vec2(3.0f * i, 20.0f * i));
    h.Frames(1);
  }
  EXPECT_EQ(launcher->state, LauncherState::Ready);
  // With the ten frames above this makes 170, about 5.7 s, so a limit wrongly started by the
  // hovering mouse would have run out by now.
  h.Frames(160);
  EXPECT_EQ(launcher->objBall.Get(), first) << "no 5 s limit ran out";
  // The next press and drag is the flick, timed from its first movement.
  h.Push(engine::PointerAction::Down, at);
  h.Frames(1);
  EXPECT_EQ(launcher->state, LauncherState::Ready);
  h.Push(engine::PointerAction::Move, at + glm::vec2(0.0f, 5.0f));
  h.Frames(1);
  EXPECT_EQ(launcher->state, LauncherState::DirectionAndPower);

  // A plain pointer could not tell that the ball has been destroyed; the reference turns empty
  // when it is.
  engine::Ref<Ball> held(first);
  // Just under 5 s: still held (at 5 s exactly the game's float clock may round either way,
  // depending on how long the game has run).
  h.Frames(149);
  EXPECT_TRUE(held);
  h.Frames(5);  // 5.13 s without a release
  h.Frames(1);
  EXPECT_FALSE(held);
  ASSERT_TRUE(h.Until([&] { return launcher->state == LauncherState::Ready; }, 200));
  // The discarded ball has used up serial 1 although it was no shot, so the serial and the shot
  // count now differ.
  EXPECT_EQ(launcher->objBall->iSiriNo, 2);
  EXPECT_EQ(ctrl->numShot, 0);
}

TEST_F(StageTest, AShotBallLyingStillInTheTrayIsClearedSoPressesReachTheNewBall) {
  Start(Training(1));
  ASSERT_TRUE(h.Until([&] { return launcher->state == LauncherState::Ready; }, 200));
  // Taken while the ready ball rests at the launcher, as the same spot must be pressed before and
  // after the dead ball is cleared.
  const glm::vec2 press = h.ScreenOf(launcher->objBall->transform().position());
  // A shot ball that fell back and came to rest just in front of the ready one.
  engine::GameObject& o = engine::Instantiate(launcher->ballTemplate, "dead_ball", &launcher->tfBalls->transform());
  o.SetLayer(engine::LayerOf("Ball"));
  o.SetTag("activeball");
  // The offset of 0.8 along -z puts the ball between the camera and the ready ball, where a press
  // meets it first.
  o.transform().SetPosition(launcher->shotPoint->transform().position() - glm::vec3(0.0f, 0.0f, 0.8f));
  engine::Ref<engine::GameObject> dead(&o);
  h.Frames(3);
  // A negative x in `v2TouchPos` means that no ball is grabbed. It is read in the frame after the
  // press, before the release is sent.
  auto tryGrab = [&] {
    h.Push(engine::PointerAction::Down, press);
    h.Frames(1);
    const bool grabbed = launcher->v2TouchPos.x >= 0.0f;
    h.Push(engine::PointerAction::Up, press);
    h.Frames(1);
    return grabbed;
  };
  ASSERT_TRUE(dead);
  EXPECT_FALSE(tryGrab()) << "the ball in front catches the press";
  h.Frames(30);  // a second and a bit at rest
  EXPECT_FALSE(dead);
  EXPECT_TRUE(launcher->objBall) << "the ready ball, as still, stays";
  EXPECT_TRUE(tryGrab());
}

// An eager player flicks every third of a second from the moment the ball may be there, with
// every press, movement and release on the same times whatever the frame rate.
struct EagerRun {
  int shots = 0, goals = 0;
};
EagerRun PlayEagerly(int fps) {
  StagePlay play;
  // Set before the stage starts, so the countdown and the play both run at the tested rate.
  play.h.engine().FixFrameRate(fps);
  EagerRun run;
  if (!play.Start(Training(1, 30))) return run;
  human::Pointer pointer(play.h);
  const glm::vec2 ball = play.h.ScreenOf(play.launcher->shotPoint->transform().position());
  const glm::vec2 hoop = play.h.ScreenOf(play.h.ringCenter()) + glm::vec2(0.0f, 40.0f);
  // Steps of 1/30 s fall on a frame at each tested rate: every frame at 30, every second one at 60
  // and every fourth at 120. So the same input times can be met exactly in each run.
  const double grid = 1.0 / 30.0;
  // The first press lies one to two steps ahead, on the grid. At 2.51 s, 75.3 steps, it is rounded
  // up from 76.3 to step 77, which is 2.567 s.
  const double first = std::ceil(engine::Time::time() / grid + 1.0) * grid;
  for (int i = 0; i < 100; ++i) {
    // A press comes every 10 steps and its release 7 steps later, leaving 3 steps free. The flick
    // is timed from its first movement, so it lasts 6 steps or 0.2 s. A hundred presses reach over
    // 33 s, past the end of a 30 s stage.
    const double at = first + i * 10 * grid;
    pointer.Add({{at, engine::PointerAction::Down, ball},
                 {at + grid, engine::PointerAction::Move, ball + glm::vec2(0.0f, 30.0f)},
                 {at + 4 * grid, engine::PointerAction::Move, glm::mix(ball, hoop, 0.6f)},
                 {at + 7 * grid, engine::PointerAction::Move, hoop},
                 {at + 7 * grid, engine::PointerAction::Up, hoop}});
  }
  while (!pointer.idle() && play.ctrl->state == GameController::GameState::PLAYING) pointer.Frame();
  // The frame limit grows with the rate, so each run gets the same ten seconds to reach its
  // result.
  play.h.Until([&] { return play.ctrl->state == GameController::GameState::RESULT; }, fps * 10);
  run.shots = play.ctrl->numShot;
  run.goals = play.ctrl->numGoal;
  return run;
}

TEST(FrameRate, TheSameEagerInputGivesTheSameShotsAndGoalsAt30And60And120Fps) {
  const EagerRun at30 = PlayEagerly(30);
  // A ball every second press: the next one rolls in in about 0.6 s.
  EXPECT_GE(at30.shots, 28);
  EXPECT_GT(at30.goals, at30.shots / 2);
  for (int fps : {60, 120}) {
    const EagerRun run = PlayEagerly(fps);
    // The shot count may differ by one between rates, but the goals have to match exactly.
    EXPECT_NEAR(run.shots, at30.shots, 1) << fps << " fps: " << run.shots << " shots, " << run.goals << " goals";
    EXPECT_EQ(run.goals, at30.goals) << fps << " fps";
  }
}

TEST_F(StageTest, AFlickLetGoInTheFrameOfItsFirstMovementShootsAndNoFlickInheritsAnotherOnesStart) {
  Start(Training(1));
  const glm::vec2 release = h.ScreenOf(h.ringCenter());
  // The press gets a frame of its own, so that the ball is already grabbed when a test sends the
  // first movement.
  auto grab = [&] {
    EXPECT_TRUE(h.Until([&] { return launcher->state == LauncherState::Ready && launcher->objBall; }, 200));
    h.Push(engine::PointerAction::Down, h.ScreenOf(launcher->objBall->transform().position()));
    h.Frames(1);
  };
  // Grab, then move and let go within one frame: the quickest flick there is.
  grab();
  h.Push(engine::PointerAction::Move, release);
  h.Push(engine::PointerAction::Up, release);
  h.Frames(1);
  EXPECT_EQ(ctrl->numShot, 1);
  EXPECT_FLOAT_EQ(launcher->shotPower, launcher->ShotPowerFor(0.0f));
  EXPECT_EQ(launcher->state, LauncherState::Charging);

  // The next flick is timed from its own first movement, however long the player waited.
  h.Frames(90);
  // Twelve frames are 0.4 s, which gives 34 - 26 * 300 / 450 = 16.7. Had the 90 frames of waiting
  // been counted as well, the speed would be down at its minimum of 8.
  ASSERT_TRUE(h.Flick(release, 12));
  EXPECT_EQ(ctrl->numShot, 2);
  EXPECT_NEAR(launcher->shotPower, launcher->ShotPowerFor(12.0f / 30.0f), 1e-3f);

  // A release the launcher never saw (it came while paused) ends that flick: the next press
  // grabs the ball anew and times its own flick.
  grab();
  h.Push(engine::PointerAction::Move, release);
  h.Frames(1);
  ASSERT_EQ(launcher->state, LauncherState::DirectionAndPower);
  // The release is sent and used up while the launcher is paused, so on resuming it still stands
  // in the middle of a flick with no finger down.
  launcher->isPaused = true;
  h.Push(engine::PointerAction::Up, release);
  h.Frames(30);
  launcher->isPaused = false;
  h.Push(engine::PointerAction::Down, h.ScreenOf(launcher->objBall->transform().position()));
  h.Frames(1);
  EXPECT_EQ(launcher->state, LauncherState::Ready);
  h.Push(engine::PointerAction::Move, release + glm::vec2(0.0f, -40.0f));
  // The movement lands in the first of these nine frames and the release in the frame after them,
  // so the flick lasts 9 frames or 0.3 s: a speed of 22.4. Timed from the interrupted flick it
  // would be over a second and fall to 8.
  h.Frames(9);
  h.Push(engine::PointerAction::Move, release);
  h.Push(engine::PointerAction::Up, release);
  h.Frames(1);
  EXPECT_EQ(ctrl->numShot, 3);
  EXPECT_NEAR(launcher->shotPower, launcher->ShotPowerFor(9.0f / 30.0f), 1e-3f);
}

TEST_F(StageTest, NaturalFlicksLetGoOnTheHoopScoreAndASlowOneFallsShort) {
  Start(Training(1));
  // At 30 frames a second these flicks last 0.1, 0.17, 0.27 and 0.47 s, with speeds of about 34,
  // 30.1, 24.4 and 12.8. The last is too slow to reach the hoop.
  const struct {
    int frames;
    bool scores;
  } cases[] = {{3, true}, {5, true}, {8, true}, {14, false}};
  for (const auto& c : cases) {
    const int goals = ctrl->numGoal;
    ASSERT_TRUE(h.Flick(h.ScreenOf(h.ringCenter()), c.frames));
    // Some 3.7 s for the ball to fly and be counted, so that a late goal is not credited to the
    // next case.
    h.Frames(110);
    EXPECT_EQ(ctrl->numGoal > goals, c.scores) << c.frames << " frames";
  }
}

TEST_F(StageTest, AQuickFlickWantsAHigherReleaseThanASlowOne) {
  Start(Training(1));
  // Release heights in pixels above the ring's point on the screen.
  const struct {
    // Three frames give a speed of 34 and eight give 24.4. The two pairs with the same heights but
    // opposite results show that neither height suits both speeds.
    const char* what;
    int frames;
    float above;
    bool scores;
  } cases[] = {
      {"quick, let go high", 3, 250.0f, true},
      {"quick, let go low", 3, -70.0f, false},
      {"between", 5, 120.0f, true},
      {"slow, let go low", 8, -70.0f, true},
      {"slow, let go high: short", 8, 250.0f, false},
      {"too slow", 14, -70.0f, false},
  };
  for (const auto& c : cases) {
    const int goals = ctrl->numGoal;
    ASSERT_TRUE(h.Flick(h.ScreenOf(h.ringCenter()) + glm::vec2(0.0f, c.above), c.frames));
    h.Frames(110);
    EXPECT_EQ(ctrl->numGoal > goals, c.scores) << c.what;
  }
}

TEST_F(StageTest, OnlyATapStraightOnTheMakersSignInPlayOpensItsPage) {
  Start(Course(1));
  std::vector<std::string> opened;
  // The address arrives as the last argument. It is only noted here, so no real browser opens, and
  // the length of the list is the number of pages opened.
  engine::PlatformServices::Current()->browser = engine::Browser([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  engine::GameObject* sign = engine::GameObject::Find("Tovrin");
  ASSERT_NE(sign, nullptr);
  const glm::vec2 at = h.ScreenOf(sign->transform().position());
  // Both taps that must fail and the ones that may succeed use the same screen point, so only what
  // lies over the sign can make the difference.
  auto tap = [&] {
    h.Push(engine::PointerAction::Down, at);
    h.Frames(1);
    h.Push(engine::PointerAction::Up, at);
    h.Frames(1);
  };
  // Paused: the pause panel lies over the court.
  ctrl->PushedPause();
  h.Frames(2);
  tap();
  ctrl->PushedResume();
  h.Frames(2);
  EXPECT_TRUE(opened.empty());
  // An interface element over the sign takes the tap.
  engine::GameObject* canvas = engine::GameObject::Find("StageCanvas");
  ASSERT_NE(canvas, nullptr);
  // The cover fills the whole canvas. It needs one frame to be in place before the tap, and
  // another after Destroy to be gone.
  engine::GameObject& cover = ui::Image(*canvas, "Cover", ui::Layout::Fill(), {0, 0, 0, 0.2f}).gameObject();
  h.Frames(1);
  tap();
  EXPECT_TRUE(opened.empty());
  engine::Destroy(cover);
  h.Frames(1);
  tap();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/en/"}));
  EXPECT_TRUE(ctrl->isTappedSignBoard);
  tap();  // once per scene
  EXPECT_EQ(opened.size(), 1u);
}

// The vectors run side by side with one entry per ball, in the order they are dropped. `clean` is
// the opposite of the `touched` argument of Goal, so it is passed on negated.
struct ScoreCase {
  const char* name;
  std::vector<int> serials;
  std::vector<bool> clean, colour;
  std::vector<int> points;
  int swishes, comboAfter;
};

TEST(StageScoring, GoalPointsFollowTheStageBaseColourComboAndSwish) {
  // Points are 100 plus 50 for each earlier goal in the chain, doubled for a colour ball and
  // tripled for a swish. A colour swish in third place is (100 + 2 * 50) * 2 * 3 = 1200. The chain
  // goes on only with the next serial, so 6 after 3 starts again at 100.
  const ScoreCase cases[] = {
      {"plain first goal", {1}, {false}, {false}, {100}, 0, 1},
      {"swish", {1}, {true}, {false}, {300}, 1, 1},
      {"colour ball", {5}, {false}, {true}, {200}, 0, 1},
      {"chain of three", {1, 2, 3}, {false, false, false}, {false, false, false}, {100, 150, 200}, 0, 3},
      {"colour swish third in a chain",
       {1, 2, 3},
       {false, false, true},
       {false, false, true},
       {100, 150, 1200},
       1,
       3},
      {"a gap restarts the chain",
       {1, 2, 3, 6},
       {false, false, false, false},
       {false, false, false, false},
       {100, 150, 200, 100},
       0,
       1},
      {"an earlier ball dropping in late earns nothing",
       {3, 2},
       {false, false},
       {false, false},
       {100, 0},
       0,
       1},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for every case, as the score, the chain and the swish count would otherwise
    // carry over.
    StagePlay s;
    ASSERT_TRUE(s.Start(Course(1)));
    std::vector<int> points;
    for (std::size_t i = 0; i < c.serials.size(); ++i)
      points.push_back(s.Goal(c.serials[i], !c.clean[i], c.colour[i]));
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(s.ctrl->numSwish, c.swishes);
    EXPECT_EQ(s.ctrl->combo, c.comboAfter);
    // A goal worth nothing does not write its 0 on the label, which keeps showing the goal before
    // it. For the late ball that is the first goal's 100.
    EXPECT_EQ(s.Shown(s.under->textPoint),
              std::to_string(c.points.back() ? c.points.back() : c.points.front()));
  }
}

TEST_F(StageTest, TheComboNumberShowsFromTheSecondGoalAndNotAfterAGap) {
  Start();
  Goal(1);
  EXPECT_EQ(Shown(under->textComboNumText), "");
  Goal(2);
  Goal(3);
  EXPECT_EQ(Shown(under->textComboNumText), "3");
  Goal(6);
  EXPECT_EQ(Shown(under->textComboNumText), "3");  // the restarted chain shows no number
  // The best values outlive the broken chain: three goals in a row, and 200 points for the third
  // of them.
  EXPECT_EQ(ctrl->numMaxCombo, 3);
  EXPECT_EQ(ctrl->max1ShotPoint, 200);
}

TEST_F(StageTest, ABallRisingThroughTheZonesFromBelowThenFallingThroughScoresOnce) {
  Start();
  // It starts 1.25 below the ring with enough speed to pass through it, so it meets the goal zones
  // in the wrong order first. That pass must neither count nor spoil the proper fall that follows.
  engine::Ref<Ball> ball(Drop(1, true, false, {0.0f, -1.25f, 0.0f}, {0.0f, 13.0f, 0.0f}));
  h.Frames(90);
  EXPECT_EQ(ctrl->numGoal, 1);
  EXPECT_EQ(ctrl->score, 100);
}

TEST_F(StageTest, ComboSoundsMarkTheFifthTenthFifteenthAndTwentiethGoalOnly) {
  Start(Training(1));
  // Serials without a gap keep one chain going, and the twenty-first goal goes one past the last
  // sound, to show that nothing more is played there.
  for (int serial = 1; serial <= 21; ++serial) Goal(serial);
  EXPECT_EQ(ctrl->combo, 21);
  for (const char* sound : {"GoodNormal", "GoodUp", "ExcellentNormal", "ExcellentUp"}) {
    EXPECT_EQ(Effects(sound).size(), 1u) << sound;
  }
  const auto order = [&](const char* a, const char* b) {
    return Effects(a).at(0).frame < Effects(b).at(0).frame;
  };
  EXPECT_TRUE(order("GoodNormal", "GoodUp"));
  EXPECT_TRUE(order("GoodUp", "ExcellentNormal"));
  EXPECT_TRUE(order("ExcellentNormal", "ExcellentUp"));
  EXPECT_EQ(Effects("GoalIn").size(), 21u);
}

TEST_F(StageTest, TheLastSecondsWarnInRedThenTimeUpEndsPlayAndLateGoalsStillCount) {
  Start();
  ASSERT_TRUE(h.Until([&] { return ctrl->startTime > 0.0f; }, 120));
  // This sound can already have been played before the timer runs, so the checks below look only
  // at what is added from here on.
  const std::size_t countsBefore = Effects("TimeCount").size();
  EXPECT_EQ(TimeText(), "30");
  ASSERT_TRUE(h.Until([&] { return ctrl->popedTime3; }, 30 * 30));
  EXPECT_EQ(TimeText(), "3");
  EXPECT_EQ(ctrl->textTimeLeft->animText->text()->color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(ctrl->textTimeLeft->animText->text()->outline);
  ASSERT_TRUE(h.Until([&] { return ctrl->state == GameController::GameState::GAMEEND; }, 5 * 30));
  const auto counts = Effects("TimeCount");
  const auto ups = Effects("TimeUp");
  ASSERT_EQ(counts.size(), countsBefore + 3);
  ASSERT_EQ(ups.size(), 1u);
  // One a second: 3, 2, 1 left, then time up.
  EXPECT_NEAR(counts[countsBefore + 1].time - counts[countsBefore].time, 1.0, 0.05);
  EXPECT_NEAR(ups[0].time - counts[countsBefore + 2].time, 1.0, 0.05);
  EXPECT_EQ(TimeText(), "0");
  EXPECT_FALSE(launcher->enabled());
  EXPECT_EQ(DataManager::Instance()->gmstate, DataManager::GameState::GAMEEND);
  EXPECT_FALSE(ctrl->btnPause->activeSelf());

  const int score = ctrl->score;
  EXPECT_EQ(Goal(1), 100);  // the goal zone stays live after time-up
  ASSERT_TRUE(h.Until([&] { return ctrl->state == GameController::GameState::RESULT; }, 300));
  // The total is handed to the data manager when the result comes up and not at time-up, so the
  // goal scored in between is part of it.
  EXPECT_EQ(DataManager::Instance()->score1, score + 100);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::GameResult);
}

TEST_F(StageTest, AFrameThatJumpsPastSeveralThresholdsStillGivesEachWarningInOrder) {
  Start();
  ASSERT_TRUE(h.Until([&] { return ctrl->startTime > 0.0f; }, 120));
  // Just after the timer turned to 4 s left, one frame carries 3.2 s of game time: 1 s left.
  ASSERT_TRUE(h.Until([&] { return ctrl->TimeLeftAt(engine::Time::time()) == 4; }, 30 * 30));
  const std::size_t before = Effects("TimeCount").size();
  // A frame lasts 1/30 s, so a scale of 3.2 * 30 = 96 makes the next one carry 3.2 s. The scale is
  // put back right after that frame.
  engine::Time::SetTimeScale(3.2 * 30.0);
  h.Frames(1);
  engine::Time::SetTimeScale(1.0);
  // About 4.0 s less 3.2 s leaves 0.8 s, which the timer shows as 1 because it rounds up.
  EXPECT_EQ(ctrl->TimeLeftAt(engine::Time::time()), 1);
  h.Frames(2);
  const auto counts = Effects("TimeCount");
  ASSERT_EQ(counts.size(), before + 3);
  // The missed warnings are not played together: one comes in each frame, starting with the frame
  // of the jump.
  EXPECT_EQ(counts[before + 1].frame, counts[before].frame + 1);
  EXPECT_EQ(counts[before + 2].frame, counts[before].frame + 2);
  EXPECT_TRUE(ctrl->popedTime3 && ctrl->popedTime2 && ctrl->popedTime1);
  EXPECT_EQ(TimeText(), "1");
  EXPECT_EQ(ctrl->state, GameController::GameState::PLAYING);
  // Roughly 0.8 s of play is left, so 45 frames, or 1.5 s, are enough to reach the end.
  ASSERT_TRUE(h.Until([&] { return ctrl->state == GameController::GameState::GAMEEND; }, 45));
  EXPECT_EQ(Effects("TimeUp").size(), 1u);
}

TEST_F(StageTest, ExitPressedTwiceLeavesOnceAndLogsOneRetiredStage) {
  Start();
  ctrl->PushedExit(false);
  // Still in the same frame, before the title could load. The second press has to be ignored by
  // the controller itself, or there would be a second sound and a second row in the log.
  ctrl->PushedExit(false);
  EXPECT_EQ(Effects("ButtonBack").size(), 1u);
  ASSERT_TRUE(
      h.Until([] { return engine::Engine::Current().scenes().GetSceneByName("Title") != nullptr; }, 120));
  h.Frames(60);
  EXPECT_EQ(engine::Engine::Current().scenes().GetSceneByName("Stage1"), nullptr);
  EXPECT_EQ(Rows(h.dataDir() + "/" + LogManager::LogDataFilename,
                 "SELECT is_retry_end, is_retire_end FROM t_stage_record;"),
            (std::vector<std::vector<long long>>{{0, 1}}));
}

TEST_F(StageTest, RetryingStageTwoFromTheResultTakesItsCountsBackOut) {
  Start(Course(1));
  DataManager& d = *DataManager::Instance();
  // Stage 1 was played already; this scene stands in for stage 2.
  d.stage = 2;
  // These stand for the totals after stage 1. The result adds this stage's counts to them, 12 + 9
  // = 21 shots, but takes the larger chain, 7 over 4.
  d.numOfShot = 12;
  d.numOfGoal = 6;
  d.numOfSwish = 2;
  d.numOfMaxCombo = 4;
  d.score1 = 1500;
  ctrl->numShot = 9;
  ctrl->numGoal = 5;
  ctrl->numSwish = 3;
  ctrl->numMaxCombo = 7;
  ctrl->score = 2100;
  ASSERT_TRUE(h.Until([&] { return ctrl->state == GameController::GameState::RESULT; }, 40 * 30));
  EXPECT_EQ(d.numOfShot, 21);
  EXPECT_EQ(d.numOfMaxCombo, 7);
  EXPECT_EQ(d.score2, 2100);
  // Set by hand so that the retry has a finished course to undo.
  d.isEndCourse = true;
  ctrl->PushedRetryThisStage(true);
  ctrl->PushedRetryThisStage(true);  // a second tap changes nothing
  EXPECT_EQ(d.numOfShot, 12);
  EXPECT_EQ(d.numOfGoal, 6);
  EXPECT_EQ(d.numOfSwish, 2);
  // A maximum cannot be undone by subtraction, so the value from before the stage, 4, has to be
  // kept and put back.
  EXPECT_EQ(d.numOfMaxCombo, 4);
  EXPECT_EQ(d.score2, 0);
  EXPECT_EQ(d.score1, 1500);
  EXPECT_FALSE(d.isEndCourse);
  EXPECT_EQ(d.numOfRetry, 1);
  EXPECT_EQ(d.stageSceneName, "Stage2");  // course 1's second stage has type B
}

TEST_F(StageTest, AFinishedStageAndARetiredOneLeaveTheirLogRows) {
  Start(Course(1));
  const std::string log = h.dataDir() + "/" + LogManager::LogDataFilename;
  // The course has its row from the start, with an end date of 0 while it is still being played.
  EXPECT_EQ(Rows(log, "SELECT course_number, end_ymd FROM t_course_record;"),
            (std::vector<std::vector<long long>>{{1, 0}}));
  Goal(1);
  // A clean second goal in a chain earns (100 + 50) * 3 = 450. With the first goal's 100 that
  // makes the 550 in the row, and 450 is also the best single goal.
  Goal(2, false);
  // Dropped balls do not pass through the launcher and so are not counted as shots; the number is
  // set here.
  ctrl->numShot = 4;
  ASSERT_TRUE(h.Until([&] { return ctrl->state == GameController::GameState::RESULT; }, 40 * 30));
  EXPECT_EQ(
      Rows(
          log,
          "SELECT time_sec, score, shots, goals, swishes, max_combo, max_1sh_pt, is_retry_end, is_retire_end "
          "FROM t_stage_record;"),
      (std::vector<std::vector<long long>>{{30, 550, 4, 2, 1, 2, 450, 0, 0}}));
  // Nothing more is logged when the result's exit is taken.
  ctrl->PushedExit(true);
  h.Frames(5);
  EXPECT_EQ(Rows(log, "SELECT COUNT(*) FROM t_stage_record;"), (std::vector<std::vector<long long>>{{1}}));
}

TEST_F(StageTest, RetiringFromPauseLogsTheStageAsRetired) {
  Start(Course(1));
  ctrl->PushedPause();
  EXPECT_EQ(engine::Time::timeScale(), 0.0);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::GamePause);
  EXPECT_TRUE(launcher->isPaused);
  ctrl->PushedRetry(false);
  // Pausing stops the time scale at 0. Leaving through the pause panel has to set it back to 1, or
  // the next scene would stand still.
  EXPECT_EQ(engine::Time::timeScale(), 1.0);
  const std::string log = h.dataDir() + "/" + LogManager::LogDataFilename;
  // A retry taken from the pause panel counts as giving the stage up: the retire flag is set and
  // the retry flag is not.
  EXPECT_EQ(Rows(log, "SELECT is_retry_end, is_retire_end FROM t_stage_record;"),
            (std::vector<std::vector<long long>>{{0, 1}}));
}

// ---- The hoop's paths ------------------------------------------------------------------

// Plays a stage type and records the goal's pose at every physics step once the countdown runs.
struct HoopTrace {
  glm::vec3 initial{0.0f};
  bool movedEarly = false;
  std::vector<glm::vec3> positions, basePositions;
  std::vector<glm::quat> rotations;
};

class HoopProbe : public engine::Component {
 public:
  HoopTrace* trace = nullptr;
  GameController* ctrl = nullptr;
  // This runs once per physics step of 0.02 s and not once per frame, so the lists hold about 50
  // poses for each second of play. Steps before the timer starts are only checked for movement,
  // which makes entry 0 the first step of play.
  void FixedUpdate() override {
    // Runs after the controller's step (added later), so it sees the pose of this step.
    if (!(ctrl->startTime > 0.0f)) {
      if (ctrl->objGoal->transform().position() != trace->initial) trace->movedEarly = true;
      return;
    }
    trace->positions.push_back(ctrl->objGoal->transform().position());
    trace->rotations.push_back(ctrl->objGoal->transform().rotation());
    // The base is recorded on its own because the swinging type turns by where its base is, not by
    // the goal's root.
    trace->basePositions.push_back(ctrl->objGoal->transform().Find("GoalBase")->position());
  }
};

HoopTrace TraceHoop(StagePlay& s, int seconds) {
  HoopTrace trace;
  trace.initial = stage_layout::GoalRoot;
  auto& probe = s.ctrl->gameObject().AddComponent<HoopProbe>();
  probe.trace = &trace;
  probe.ctrl = s.ctrl;
  // Catches a hoop that had already moved before the probe's first step.
  if (s.ctrl->objGoal->transform().position() != trace.initial) trace.movedEarly = true;
  s.h.Frames(seconds * 30);
  // The probe writes through a pointer to the local `trace`, so it must be gone, with a frame run
  // to complete that, before this function returns.
  engine::Destroy(probe);
  s.h.Frames(1);
  return trace;
}

TEST(HoopMotion, StillTypesStayPutAndMovingOnesWaitForTheStartAnimation) {
  for (int type = 1; type <= 6; ++type) {
    SCOPED_TRACE(type);
    StagePlay s;
    ASSERT_TRUE(s.h.Play(Training(type), 1200));
    s.ctrl = s.h.controller();
    // Play has begun (the launcher is live) but the start text is still on: no motion yet.
    EXPECT_EQ(s.ctrl->startTime, 0.0f);
    HoopTrace t = TraceHoop(s, 2);
    EXPECT_FALSE(t.movedEarly);
    ASSERT_FALSE(t.positions.empty());
    // Types 1 and 2 are the still ones; 3 to 6 must have left their place by the end of the trace.
    if (type <= 2) {
      EXPECT_EQ(t.positions.back(), t.initial);
    } else {
      EXPECT_NE(t.positions.back(), t.initial);
    }
  }
}

TEST(HoopMotion, TypeCSwingsOnTheCircleAndTurnsOnceItsBasePassesTheLimit) {
  StagePlay s;
  ASSERT_TRUE(s.Start(Training(3)));
  // At 3.5° a second the base needs about 5.3 s to reach the limit, and three times that, 16 s, to
  // reach the other side. 22 s cover both turns.
  const HoopTrace t = TraceHoop(s, 22);
  const glm::vec3 pivot = stage_layout::GoalRoot - glm::vec3(0.0f, 0.0f, 20.5f);
  float maxBase = -100.0f, minBase = 100.0f;
  for (std::size_t i = 0; i < t.positions.size(); ++i) {
    EXPECT_NEAR(glm::length(t.positions[i] - pivot), 20.5f, 1e-3f);
    // The hoop keeps facing the pivot: its forward turns with its place on the circle.
    const glm::vec3 fwd = t.rotations[i] * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(fwd, glm::normalize(t.positions[i] - pivot)), 1.0f, 1e-3f);
    maxBase = std::max(maxBase, t.basePositions[i].x);
    minBase = std::min(minBase, t.basePositions[i].x);
  }
  // One step past the limit at most: 3.5°/s over 0.02 s on a 22.5 radius.
  const float step = 22.5f * glm::radians(3.5f * 0.02f);
  EXPECT_GT(maxBase, 7.16f);
  EXPECT_LT(maxBase, 7.16f + 2 * step);
  EXPECT_LT(minBase, -7.16f);
  EXPECT_GT(minBase, -7.16f - 2 * step);
  EXPECT_GT(t.positions[1].x, t.positions[0].x);  // first towards +x
}

TEST(HoopMotion, TypeDDrivesAwayFirstAndTurnsJustBeyondFourUnits) {
  StagePlay s;
  ASSERT_TRUE(s.Start(Training(4)));
  const HoopTrace t = TraceHoop(s, 22);
  const float z0 = stage_layout::GoalRoot.z;
  float maxZ = -100.0f, minZ = 100.0f;
  for (std::size_t i = 0; i < t.positions.size(); ++i) {
    EXPECT_EQ(t.positions[i].x, 0.0f);
    maxZ = std::max(maxZ, t.positions[i].z);
    minZ = std::min(minZ, t.positions[i].z);
    if (i > 0) {
      // Every step is 1.2 * 0.02 = 0.024 long, also at the turns: the hoop reverses at full speed,
      // without slowing or standing still.
      EXPECT_NEAR(std::abs(t.positions[i].z - t.positions[i - 1].z), 1.2f * 0.02f, 1e-4f);
    }
  }
  EXPECT_GT(t.positions[1].z, t.positions[0].z);
  EXPECT_GT(maxZ, z0 + 4.0f);
  // The turn comes with the first step beyond 4 units, so it overshoots by one step of 0.024 at
  // most.
  EXPECT_LE(maxZ, z0 + 4.0f + 1.2f * 0.02f + 1e-4f);
  EXPECT_LT(minZ, z0 - 4.0f);
  EXPECT_GE(minZ, z0 - 4.0f - 1.2f * 0.02f - 1e-4f);
}

TEST(HoopMotion, TypeECirclesFromItsStartTowardsPlusX) {
  StagePlay s;
  ASSERT_TRUE(s.Start(Training(5)));
  const HoopTrace t = TraceHoop(s, 6);
  const glm::vec3 p0 = stage_layout::GoalRoot;
  for (std::size_t i = 0; i < t.positions.size(); ++i) {
    // Entry 0 was taken after the first step had been made, hence i + 1. After 100 steps the angle
    // is 0.4, and the hoop stands 1.95 towards +x and 0.39 nearer than its start.
    const float theta = 0.2f * 0.02f * static_cast<float>(i + 1);
    const glm::vec3 expected{p0.x + 5.0f * std::sin(theta), p0.y, p0.z + 5.0f * std::cos(theta) - 5.0f};
    EXPECT_NEAR(glm::length(t.positions[i] - expected), 0.0f, 2e-3f) << i;
  }
}

TEST(HoopMotion, TypeFBobsTwoUnitsAndDriftsFiveEachWayWithoutFalling) {
  StagePlay s;
  ASSERT_TRUE(s.Start(Training(6)));
  // A ball left resting on top of the board must not bring the floating hoop down.
  s.launcher = s.h.launcher();
  s.Drop(1, true, false, {0.0f, 4.5f, 1.1f}, {0.0f, 0.0f, 0.0f});
  // The drift covers 0.5 units a second: 10 s to the first turn and 20 s more to the far side. 32
  // s is just long enough to see both.
  const HoopTrace t = TraceHoop(s, 32);
  const glm::vec3 p0 = stage_layout::GoalRoot;
  float maxX = -100.0f, minX = 100.0f;
  for (std::size_t i = 0; i < t.positions.size(); ++i) {
    // The height follows a sine of 2 units at 0.5 radians a second, independent of the drift.
    // Comparing it at every step would show the slightest sag under the ball's weight.
    const float theta = 0.5f * 0.02f * static_cast<float>(i + 1);
    EXPECT_NEAR(t.positions[i].y, p0.y + 2.0f * std::sin(theta), 1e-3f) << i;
    EXPECT_EQ(t.positions[i].z, p0.z);
    maxX = std::max(maxX, t.positions[i].x);
    minX = std::min(minX, t.positions[i].x);
  }
  EXPECT_GT(t.positions[1].x, t.positions[0].x);
  EXPECT_GT(maxX, p0.x + 5.0f);
  // As with the other moving types the turn comes after the limit is passed, here by no more than
  // one step of 0.01.
  EXPECT_LE(maxX, p0.x + 5.0f + 0.5f * 0.02f + 1e-4f);
  EXPECT_LT(minX, p0.x - 5.0f);
}

}  // namespace
