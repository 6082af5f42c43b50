// HOOP-9 on its real scene: goals through the hoops' zones, rounds, the checkpoint and its
// replay, the end of the game, the pause panel's replay button and the result's grade and bonus.
#include <gtest/gtest.h>

#include "My/Scenes/HoopsScene.h"
#include "My/Script/Controller/PauseHoops.h"
#include "My/Script/Controller/ResultHoops.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Objects/GoalHoops.h"
#include "My/Script/Objects/GoalUnderHoopSquare.h"
#include "My/Script/Objects/NumberPanel.h"
#include "My/Script/SQLiteScripts/SqliteDatabase.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "StageHarness.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace {
using starts::Hoops;

// Google Test builds a new fixture for each test, so the harness, its scene and its sound log
// start afresh every time. The helpers look the controller, the hoops and the data manager up
// again on every call instead of keeping references, because a replay or an exit destroys the
// controller in the middle of a test.
class HoopsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes Google Test skip the test body, so the tests can use game() without
  // checking that the scene came up.
  void SetUp() override { ASSERT_TRUE(h.Play(Hoops())); }

  GameHoopsController& game() { return *h.hoops(); }
  DataManager& data() { return *DataManager::Instance(); }
  // Matches on goalID, so the order of the hoops in the scene does not matter. A reference cannot
  // be empty, so an unknown id throws, which Google Test reports as a failure of the test.
  GoalHoops& Hoop(int id) {
    for (GoalHoops* hoop : game().objGoal->GetComponentsInChildren<GoalHoops>(true))
      if (hoop->goalID == id) return *hoop;
    throw std::runtime_error("no hoop " + std::to_string(id));
  }
  glm::vec3 Ring(int id) { return Hoop(id).transform().Find("RingMesh")->position(); }

  // A shot ball let go just above hoop `id`'s ring: it falls through both zones. `clean` keeps
  // its swish; otherwise it counts as having touched the rim on the way.
  engine::GameObject& Drop(int id, bool clean = true, float above = 2.0f) {
    // The ball is made straight from the launcher's template, not shot, so it costs nothing:
    // ballLeft and numShot move only when a test calls CountUpShot itself. The layer and the tag
    // are set here for the same reason.
    Launcher& l = *h.launcher();
    engine::GameObject& ball = engine::Instantiate(l.ballTemplate, "test_ball", &l.tfBalls->transform());
    ball.SetLayer(engine::LayerOf("Ball"));
    ball.SetTag("activeball");
    ball.transform().SetPosition(Ring(id) + glm::vec3(0.0f, above, 0.0f));
    // One frame runs before isNoTouch is cleared, so the override comes after whatever the ball
    // does on its first frame.
    h.Frames(1);
    if (!clean) ball.GetComponent<Ball>()->isNoTouch = false;
    return ball;
  }
  // Drops into `id` and waits until the ball has gone through.
  void Goal(int id, bool clean = true) {
    const int before = game().numGoal;
    Ball* ball = Drop(id, clean).GetComponent<Ball>();
    engine::Ref<Ball> ref(ball);
    // The wait also ends when the ball has been destroyed, which empties the ref. Its result is
    // not checked: a ball that misses lets the helper return at the limit, and the expectations of
    // the calling test are what fail.
    h.Until([&] { return !ref || ref->checkGoalUpper == Ball::CountedGoal; }, 90);
    (void)before;
  }
  // Hoops already scored in this round are skipped, so a test may score some itself first. By
  // default the balls count as rim touches, so a full round is worth nine times its base, 900 in
  // round 1.
  void CompleteRound(bool clean = false) {
    for (int id = 1; id <= 9; ++id)
      if (!game().IsAlreadyOn(id)) Goal(id, clean);
  }
  // Game time runs at the frame clock's 30 frames a second.
  void Seconds(double s) { h.Frames(static_cast<int>(s * 30.0 + 0.5)); }
  // Steps on unscaled time, for sequences that do not follow game time. The 1e-9 keeps a sum of
  // frame times that ends just short of the target from costing one more frame.
  void RealSeconds(double s) {
    const double end = engine::Time::unscaledTime() + s;
    while (engine::Time::unscaledTime() < end - 1e-9) h.Frames(1);
  }
  // Counts exact name matches over the whole log, so the result is a total for the test and not a
  // difference.
  int Played(const std::string& name) {
    int n = 0;
    for (const auto& e : h.audio().PlayedEffects()) n += e.name == name;
    return n;
  }
  std::string BallText() { return game().textBallLeft->GetComponent<engine::Text>()->text; }

  StageHarness h;
};

}  // namespace

TEST_F(HoopsTest, AGameStartsWithFifteenBallsAndEveryShotCostsOneUntilTheLastTurnsRed) {
  EXPECT_EQ(game().ballLeft, 15);
  EXPECT_EQ(game().round, 1);
  EXPECT_EQ(game().basePoint(), 100);
  EXPECT_EQ(BallText(), "15");
  // Starting from two balls lets the first shot reach the last ball and the second reach zero.
  game().ballLeft = 2;
  game().CountUpShot();
  const engine::Text& text = *game().textBallLeft->GetComponent<engine::Text>();
  EXPECT_EQ(text.text, "1");
  EXPECT_EQ(text.color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(text.outline);
  game().CountUpShot();
  game().CountUpShot();  // nothing is left to pay with
  EXPECT_EQ(game().ballLeft, 0);
  // Three calls but two shots: a call with no ball left is not counted either.
  EXPECT_EQ(game().numShot, 2);
  EXPECT_EQ(text.text, "0");
}

TEST_F(HoopsTest, ARoundCompletedWithThreeBallsLeftGivesTwelveAddedOneByOne) {
  // Dropped balls are free, so the three are still there when the round completes and 3 + 9 makes
  // the twelve checked below.
  game().ballLeft = 3;
  CompleteRound();
  ASSERT_TRUE(game().isRoundCompleted);
  EXPECT_EQ(game().numberPanel->flags, std::vector<int>(9, 1));
  EXPECT_EQ(Hoop(5).rendererGoalRing->material.color, Hoop(5).colorOff);

  // 0.5 s to the round-clear text, 2 s to the next round's, 1 s to the next round itself.
  Seconds(2.5);
  EXPECT_TRUE(game().animTextNextRound->gameObject().activeSelf());
  EXPECT_EQ(game().animTextNextRound->text()->text, "ROUND 2");
  EXPECT_EQ(game().textAddingBalls->text, "+9");
  EXPECT_EQ(game().round, 1);
  // Each change of ballLeft is recorded once, sampled every frame, so two balls added in one frame
  // would leave a gap in the list. The first entry is the 3 from before the round changes, and the
  // 3 s cover the last second of waiting plus all nine additions.
  std::vector<int> counts;
  const double end = engine::Time::time() + 3.0;
  while (engine::Time::time() < end) {
    if (counts.empty() || counts.back() != game().ballLeft) counts.push_back(game().ballLeft);
    h.Frames(1);
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << "one ball at a time";
  EXPECT_EQ(game().round, 2);
  EXPECT_EQ(game().basePoint(), 200);
  EXPECT_EQ(game().textAddingBalls->text, "");
  EXPECT_FALSE(game().isRoundCompleted);
  EXPECT_EQ(game().numberPanel->flags, std::vector<int>(9, 0));
  EXPECT_EQ(Hoop(5).rendererGoalRing->material.color, Hoop(5).colorOn);
  // The checkpoint describes the start of round 2 with the added balls already included: 3 + 9 =
  // 12 balls, and nine rim goals at 100 make 900.
  EXPECT_EQ(data().hoopsTmpRound, 2);
  EXPECT_EQ(data().hoopsTmpBallLeft, 12);
  EXPECT_EQ(data().hoopsTmpScore, 900);
  EXPECT_EQ(data().hoopsTmpGoals, 9);
}

TEST_F(HoopsTest, CompletingARoundWithTheLastBallDoesNotEndTheGame) {
  for (int id = 1; id <= 8; ++id) Goal(id);
  // Emptied only now, because a game with no balls left and none moving goes to its result. Ball 9
  // is dropped before another frame runs, so it is in the air when the game looks.
  game().ballLeft = 0;
  Goal(9);
  Seconds(5.0);
  EXPECT_EQ(game().state, GameHoopsController::GameState::PLAYING);
  // The nine balls of the round bonus are added to zero.
  EXPECT_EQ(game().ballLeft, 9);
  EXPECT_EQ(game().round, 2);
}

TEST_F(HoopsTest, ARoundFinishedWhileItsBallsAreStillComingInGetsItsOwnChange) {
  CompleteRound();
  // The change takes 0.5 + 2 + 1 = 3.5 s, so at 3.6 s round 2 is a tenth of a second old.
  // isRoundCompleted stays true until the last ball has been added, which is the state this test
  // needs.
  Seconds(3.6);  // round 2 has begun; its nine balls are being added
  ASSERT_EQ(game().round, 2);
  ASSERT_TRUE(game().isRoundCompleted);
  // All nine fall together: waiting for them one after another with Goal would give the adding
  // time to finish.
  for (int id = 1; id <= 9; ++id) Drop(id);
  h.Until([&] { return game().numberPanel->IsAllOn(); }, 60);
  ASSERT_TRUE(game().numberPanel->IsAllOn());
  Seconds(5.0);
  // If the completion were lost because the previous change was still running, the round would
  // stay at 2 with every hoop dark.
  EXPECT_EQ(game().round, 3);
  EXPECT_EQ(game().basePoint(), 300);
}

TEST_F(HoopsTest, GoalsScoreTheRoundsBaseOnceAHoopAndThreeTimesThatForASwish) {
  Goal(3, false);
  EXPECT_EQ(game().score, 100);
  // This ball is a clean one, yet numSwish stays 0 below: a dark hoop gives neither points nor a
  // swish.
  Goal(3);  // the hoop is dark for the rest of the round
  EXPECT_EQ(game().score, 100);
  EXPECT_EQ(game().numGoal, 1);
  EXPECT_EQ(game().numSwish, 0);
  EXPECT_EQ(Played("GoalIn"), 1);
  EXPECT_EQ(Hoop(3).rendererGoalHolder->material.color, Hoop(3).colorOff);
  EXPECT_TRUE(game().numberPanel->IsOn(3));

  // Skips hoop 3 and fills the other eight with rim touches, so the swish counted further down can
  // only come from hoop 6.
  CompleteRound();
  Seconds(5.0);
  ASSERT_EQ(game().round, 2);
  const int before = game().score;
  Goal(6);
  // Round 2 has a base of 200, and a swish pays it three times: 200 x 3 = 600.
  EXPECT_EQ(game().score - before, 600) << "a swish on a fresh hoop in round 2";
  EXPECT_EQ(game().numSwish, 1);
  EXPECT_EQ(Played("Swish"), 1);
}

TEST_F(HoopsTest, ABallAsleepUpHighDoesNotHoldTheEndButAMovingOneDoes) {
  game().ballLeft = 0;
  // A ball come to rest on top of a board, well above the floor.
  engine::GameObject& resting = Drop(7, false, 8.0f);
  auto* body = resting.GetComponent<engine::Rigidbody>();
  // Without gravity the ball stays up where the test needs it. At a speed of 1 it drifts about 0.1
  // upwards in three frames, so only its motion can be holding the end.
  body->useGravity = false;
  body->SetVelocity(glm::vec3(0.0f, 1.0f, 0.0f));
  h.Frames(3);
  EXPECT_EQ(game().state, GameHoopsController::GameState::PLAYING)
      << "a ball still moving up high holds the end";
  body->SetVelocity(glm::vec3(0.0f));
  // Put to sleep by hand, so the test does not depend on how long the physics engine takes to do
  // it.
  body->Sleep();
  h.Frames(2);
  EXPECT_EQ(game().state, GameHoopsController::GameState::RESULT);
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::GameResult);
  EXPECT_FALSE(game().btnPause->activeSelf());
  EXPECT_FALSE(h.launcher()->IsActiveAndEnabled());
  ResultHoops& result = *game().scriptResult;
  // The end came somewhere in the two frames before, so this stops 1.7 to 1.77 s after it, still
  // short of 1.8. The six frames that follow lead to 1.9 s or more.
  Seconds(1.7);
  EXPECT_FALSE(result.canvGp->gameObject().activeInHierarchy());
  Seconds(0.2);
  EXPECT_TRUE(result.canvGp->gameObject().activeInHierarchy()) << "the result comes 1.8 s after the end";
  // The dropped ball was never counted as a shot, so the rate has nothing to divide by and must
  // still read as 0%.
  EXPECT_EQ(result.textSwishRate->text, "0%");
  EXPECT_EQ(result.textSwishNum->text, "0/0");
}

// A ball that came down between two neighbouring boards, side by side or one row above the
// other, falls on through: no gap holds it, and the last ball's game ends within two seconds.
TEST(HoopsBoards, ABallDroppedBetweenAnyTwoNeighbouringBoardsFallsThroughAndTheGameEnds) {
  struct Gap {
    glm::vec3 at;  // where the ball is let go
    float below;   // it has fallen through once it is under this height
    std::string between;
  };
  constexpr float R = stage_layout::BallRadius;
  std::vector<Gap> gaps;
  int sideBySide = 0, stacked = 0;
  {
    StageHarness h;
    ASSERT_TRUE(h.Play(Hoops()));
    struct Board {
      glm::vec3 left, right;  // the middle of each side edge
      float top, bottom, front;  // front: the z of the face the player sees
      int id;
    };
    std::vector<Board> boards;
    for (GoalHoops* hoop : h.hoops()->objGoal->GetComponentsInChildren<GoalHoops>(true)) {
      const engine::Transform* t = hoop->transform().Find("BackBoard");
      ASSERT_NE(t, nullptr);
      const glm::vec3 size = t->gameObject().GetComponent<engine::BoxCollider>()->size;
      const glm::vec3 side = t->rotation() * glm::vec3(size.x / 2.0f, 0.0f, 0.0f);
      const glm::vec3 p = t->position();
      boards.push_back({p - side, p + side, p.y + size.y / 2.0f, p.y - size.y / 2.0f, p.z - size.z / 2.0f,
                        hoop->goalID});
    }
    for (const Board& l : boards)
      for (const Board& r : boards) {
        if (&l == &r) continue;
        const std::string between = std::to_string(l.id) + "|" + std::to_string(r.id);
        if (l.right.x <= r.left.x) {
          // Side by side: edges facing each other across less than a ball and a half.
          if (glm::length(glm::vec2(l.right.x - r.left.x, l.right.z - r.left.z)) > 3.0f * R ||
              std::abs(l.right.y - r.left.y) > 1.5f)
            continue;
          const glm::vec3 mid = 0.5f * (l.right + r.left);
          gaps.push_back({{mid.x, std::min(l.top, r.top) + 0.6f, mid.z}, std::min(l.bottom, r.bottom), between});
          ++sideBySide;
          continue;
        }
        // `l` below `r` and overlapping it sideways, less than a ball and a half under it: the ball
        // comes down the upper board's face onto the lower one's top edge.
        const float from = std::max(l.left.x, r.left.x), to = std::min(l.right.x, r.right.x);
        if (to - from < 0.2f || l.top > r.bottom || r.bottom - l.top > 3.0f * R) continue;
        gaps.push_back({{0.5f * (from + to), l.top + R + 0.05f, r.front - R - 0.02f}, l.bottom, between});
        ++stacked;
      }
  }
  EXPECT_GE(sideBySide, 4) << "the rows have boards side by side";
  EXPECT_GE(stacked, 4) << "the low row's boards stand under the high row's";
  for (const Gap& gap : gaps) {
    SCOPED_TRACE("between hoops " + gap.between);
    StageHarness h;
    ASSERT_TRUE(h.Play(Hoops()));
    GameHoopsController& game = *h.hoops();
    game.ballLeft = 0;
    Launcher& l = *h.launcher();
    engine::GameObject& ball = engine::Instantiate(l.ballTemplate, "wedged", &l.tfBalls->transform());
    ball.SetLayer(engine::LayerOf("Ball"));
    ball.SetTag("activeball");
    ball.transform().SetPosition(gap.at);
    engine::Ref<engine::GameObject> ref(ball);
    EXPECT_TRUE(h.Until([&] { return !ref || ref->transform().position().y < gap.below; }, 60))
        << "held at " << ref->transform().position().x << ", " << ref->transform().position().y << ", "
        << ref->transform().position().z;
    h.Until([&] { return game.state == GameHoopsController::GameState::RESULT; }, 60);
    EXPECT_EQ(game.state, GameHoopsController::GameState::RESULT);
  }
}

// However a ball is held up high (between boards, on a rim's edge), once it has stayed put for
// a second it no longer holds the end, though its body never falls asleep.
TEST_F(HoopsTest, ABallTremblingInPlaceUpHighEndsTheGameAfterASecond) {
  game().ballLeft = 0;
  engine::GameObject& ball = Drop(7, false, 8.0f);
  auto* body = ball.GetComponent<engine::Rigidbody>();
  body->useGravity = false;
  const glm::vec3 at = ball.transform().position();
  for (int i = 0; i < 45 && game().state == GameHoopsController::GameState::PLAYING; ++i) {
    // Nudged to and fro a few hundredths, as a wedged ball trembles: never asleep.
    ball.transform().SetPosition(at + glm::vec3(0.0f, 0.0f, (i % 2) * 0.03f));
    body->SetVelocity(glm::vec3(0.0f, (i % 2) ? 0.5f : -0.5f, 0.0f));
    h.Frames(1);
    ASSERT_FALSE(body->IsSleeping());
    if (i < 25) {
      EXPECT_EQ(game().state, GameHoopsController::GameState::PLAYING) << i;
    }
  }
  EXPECT_EQ(game().state, GameHoopsController::GameState::RESULT);
}

TEST_F(HoopsTest, TheReplayButtonShowsFromRoundTwoAndTakesInputOnlyWithATicketAndReplaysLeft) {
  PauseHoops& pause = *engine::FindObjectOfType<PauseHoops>();
  // Pauses, runs the checks on the open panel and resumes, so that every pass begins from a
  // running game. A failed ASSERT inside a lambda leaves only the lambda, not the test.
  auto paused = [&](auto check) {
    ASSERT_TRUE(h.Tap("PushedPauseButton"));
    check();
    ASSERT_TRUE(h.Tap("PushedResumeButton"));
    h.Frames(2);
  };
  // In round 1 there is no earlier round change to go back to, so both the button and its ticket
  // area are hidden.
  paused([&] {
    EXPECT_FALSE(pause.buttonRetryThisRound->gameObject().activeSelf());
    EXPECT_FALSE(pause.ticketButtonArea->gameObject().activeSelf());
    EXPECT_EQ(pause.textStageType->text, "HOOP-9");
  });
  CompleteRound();
  Seconds(5.0);
  struct Case {
    int tickets, replays;
    bool enabled;
  };
  // One case allows the replay and the other two each break one condition: no ticket, or all five
  // replays used. The button stays visible in all three and only its interactable flag changes.
  for (const Case c : {Case{3, 0, true}, Case{0, 0, false}, Case{3, 5, false}}) {
    SCOPED_TRACE(testing::Message() << c.tickets << " tickets, " << c.replays << " replays");
    // Set before the pause tap, so the panel finds these numbers when it opens.
    data().numOfTicketFree = c.tickets;
    data().numOfRetry = c.replays;
    paused([&] {
      EXPECT_TRUE(pause.buttonRetryThisRound->gameObject().activeSelf());
      EXPECT_EQ(pause.buttonRetryThisRound->interactable, c.enabled);
      EXPECT_EQ(pause.textRetryNumOfTimes->text, "(" + std::to_string(c.replays) + "/5)");
    });
  }
}

TEST_F(HoopsTest, ARoundReplayRestartsRoundThreeFromItsCheckpoint) {
  CompleteRound();
  Seconds(5.0);
  // CompleteRound leaves this hoop out, so round 2 still has exactly nine goals.
  Goal(1, false);
  CompleteRound();
  Seconds(5.0);
  ASSERT_EQ(game().round, 3);
  // Read right at the start of round 3, these equal the checkpoint. Eighteen rim goals make 900 +
  // 1,800 = 2,700 points, and the balls are 15 + 9 + 9 = 33.
  const int score = game().score, shots = game().numShot, goals = game().numGoal, swishes = game().numSwish;
  const int balls = game().ballLeft;
  // Play on a little past the checkpoint, then buy the round again.
  Goal(4);
  game().CountUpShot();
  data().numOfTicketFree = 2;
  ASSERT_TRUE(h.Tap("PushedPauseButton"));
  ASSERT_TRUE(h.Tap("OnClickRetryThisRound"));
  EXPECT_EQ(data().numOfTicketFree, 1);
  // The old controller may still report a running game after the tap. Waiting until this ref is
  // empty makes sure that the values below come from the reloaded scene.
  engine::Ref<GameHoopsController> old(game());
  ASSERT_TRUE(h.Until([&] { return !old && h.IsPlaying(); }, 600));
  EXPECT_EQ(data().numOfRetry, 1);
  EXPECT_EQ(game().round, 3);
  EXPECT_EQ(game().score, score);
  EXPECT_EQ(game().numShot, shots);
  EXPECT_EQ(game().numGoal, goals);
  EXPECT_EQ(game().numSwish, swishes);
  EXPECT_EQ(game().ballLeft, balls);
  EXPECT_EQ(game().basePoint(), 300);
  // The replay was started from the pause panel, so normal speed has to be checked as well.
  EXPECT_EQ(engine::Time::timeScale(), 1.0);
}

TEST_F(HoopsTest, ExitThenHoopsFromTheCourseSelectStartsAtRoundOne) {
  CompleteRound();
  Seconds(5.0);
  // A round 2 checkpoint exists before the exit; starting at round 1 below shows that the menu
  // route does not pick it up.
  ASSERT_EQ(data().hoopsTmpRound, 2);
  ASSERT_TRUE(h.Tap("PushedPauseButton"));
  ASSERT_TRUE(h.Tap("PushedExitButton"));
  ASSERT_TRUE(h.Until([] { return DataManager::Instance()->stageSceneName.empty(); }, 300));
  ASSERT_TRUE(h.Until([&] { return h.ui().LocateActiveUi("OnClickPlay1").has_value(); }, 300));
  // LocateActiveUi tells only that the button is active, so another second of frames runs before
  // the tap.
  h.Frames(30);
  ASSERT_TRUE(h.Tap("OnClickPlay1"));
  ASSERT_TRUE(h.Until([&] { return h.ui().LocateActiveUi("OnClickHoop9").has_value(); }, 300));
  h.Frames(15);
  ASSERT_TRUE(h.Tap("OnClickHoop9"));
  ASSERT_TRUE(h.Until([&] { return h.IsPlaying(); }, 600));
  EXPECT_EQ(game().round, 1);
  EXPECT_EQ(game().score, 0);
  EXPECT_EQ(game().ballLeft, 15);
  EXPECT_EQ(game().basePoint(), 100);
}

// ---- the result ----

namespace {
// Reads the log back from its database file, oldest row first. A value that is absent becomes -1,
// so it shows up as a mismatch.
std::vector<std::pair<std::int64_t, std::int64_t>> TicketLog() {
  SqliteDatabase db(LogManager::LogDataFilename);
  std::vector<std::pair<std::int64_t, std::int64_t>> rows;
  for (const DataRow& row : db.ExecuteQuery("SELECT num_tickets, kind FROM t_ticket_log ORDER BY seq;").Rows)
    rows.emplace_back(row.Integer("num_tickets").value_or(-1), row.Integer("kind").value_or(-1));
  return rows;
}
}  // namespace

TEST_F(HoopsTest, GradesAtTheBoundOfBAndTheFirstBPaysThreeAndRaisesTheReviewGrade) {
  struct Case {
    int score;
    const char* letter;
    int bonus, reviewGrade;
  };
  // A first C pays its one level; a B then pays the levels above it, and the review grade
  // follows only above its default of 3.
  const Case cases[] = {{2999, "C", 1, 3}, {3000, "B", 2, 4}};
  // A running total: each pass adds its own bonus, so a payment made twice or left out shows at
  // once.
  int tickets = data().numOfTicketFree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    ResultHoops& result = *game().scriptResult;
    game().score = c.score;
    // Called directly, without ending a game, and on the same result object in both passes, so the
    // second pass sees the rank bonus paid in the first.
    result.ShowResult();
    EXPECT_EQ(result.textRank->text, c.letter);
    EXPECT_TRUE(result.textRank->gameObject().activeSelf());
    EXPECT_EQ(result.numOfRankBonus, c.bonus);
    EXPECT_EQ(data().ShownReviewHoop9Rank, c.reviewGrade);
    EXPECT_EQ(result.textTypeName->text, "HOOP-9");
    int best = 0, rank = 0;
    data().GetBestHoopsScore(1, best, rank);
    EXPECT_EQ(best, c.score);
    // The badge pops 3 s in (0.6 s on real time), then the tickets arrive.
    RealSeconds(3.7);
    EXPECT_TRUE(result.isRankBonusPaid());
    tickets += c.bonus;
    EXPECT_EQ(data().numOfTicketFree, tickets);
  }
  // One row for each payment, 1 and then 2, so the two together come to the same three tickets as
  // a first B without an earlier C.
  EXPECT_EQ(TicketLog(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 3}, {2, 3}}));
  EXPECT_EQ(data().GetBestRankHoopsForBonus(), 4);
}

TEST_F(HoopsTest, AFirstBWithNoBonusPaidBeforePaysThree) {
  game().score = 3000;
  ResultHoops& result = *game().scriptResult;
  result.ShowResult();
  EXPECT_EQ(result.numOfRankBonus, 3);
  EXPECT_EQ(data().ShownReviewHoop9Rank, 4);
  RealSeconds(1.0);  // the score has counted up
  EXPECT_EQ(result.textScore->text, "3,000");
}

// A game paused for a second and played on reaches its result once the last ball is spent. On
// the bot's play, a pause at these moments sent a later ball into the gap between two boards
// of the old layout, where it trembled for ever and the game never ended.
TEST(HoopsPause, ABotGamePausedForASecondAtAnyMomentReachesItsResult) {
  for (const double pauseAt : {3.0, 6.25}) {
    SCOPED_TRACE(testing::Message() << "paused " << pauseAt << " s into play");
    StageHarness h;
    ASSERT_TRUE(h.Play(Hoops()));
    GameHoopsController& game = *h.hoops();
    ShotBot bot;
    const double start = engine::Time::unscaledTime();
    bool paused = false, resumed = false;
    for (int i = 0; i < 30 * 90 && game.state != GameHoopsController::GameState::RESULT; ++i) {
      const double t = engine::Time::unscaledTime() - start;
      if (!paused && t >= pauseAt) paused = h.Tap("PushedPauseButton");
      if (paused && !resumed && t >= pauseAt + 1.0) resumed = h.Tap("PushedResumeButton");
      bot.Step(h.engine());
      h.engine().StepFrame();
    }
    EXPECT_TRUE(paused && resumed);
    EXPECT_EQ(game.ballLeft, 0);
    EXPECT_EQ(game.state, GameHoopsController::GameState::RESULT);
  }
}
