/*
 * Drives the pause panel through taps and direct calls and checks what the player sees, what the
 * stage controller was asked for, and how tickets and replays are counted. A case sets the run
 * state, loads the stage and taps the pause button, which sets the game clock to 0. Tests that
 * loop over cases call LeaveStage to unload the stage and start the clock again before the next
 * one. Waits during a pause count frames or real seconds, since game time stands still.
 */
#include "My/Script/UIParts/TicketButtonArea.h"
#include "PauseResultFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace {
class PauseTest : public PanelTest {
 protected:
  // A course (or training) stage with its run state, paused by the pause button.
  void PausedStage(int stage, bool training, bool custom, int tickets, int retries) {
    data->stage = stage;
    data->stageType = 3;
    data->isTraining = training;
    data->isCustomCourse = custom;
    data->numOfTicketFree = tickets;
    data->numOfRetry = retries;
    LoadStage();
    Tap("PushedPauseButton");
  }
  void LeaveStage() {
    // The next load builds a new panel and a new, empty call list. The clock is restarted by hand
    // because these cases end without a tap on resume.
    engine.scenes().UnloadSceneAsync("Stage");
    engine::Time::SetTimeScale(1.0);
    Frames(2);
  }
  std::string Counter() const { return pause->textRetryNumOfTimes->text; }
};
}  // namespace

TEST_F(PauseTest, ReplayThisStageIsOfferedFromStageTwoOfACourse) {
  Boot();
  struct Case {
    int stage;
    bool training, custom;
    int tickets, retries;
    bool shown, enabled;
  };
  // To be shown, the button needs stage 2 or later with neither training nor custom set; to be
  // enabled it also needs a ticket and fewer than 5 replays used. So 1 ticket with 4 replays used
  // is still enabled, while 9 tickets with 5 used is not.
  const Case cases[] = {
      {1, false, false, 10, 0, false, false},  // nothing to replay yet
      {3, true, false, 10, 0, false, false},   // a training stage is played as stage 3
      {2, false, true, 10, 0, false, false},   // custom courses have no paid replay
      {2, false, false, 1, 4, true, true},    {3, false, false, 0, 0, true, false},  // no ticket
      {2, false, false, 9, 5, true, false},                                          // all replays used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " training " << c.training << " custom "
                                    << c.custom << " tickets " << c.tickets << " retries " << c.retries);
    PausedStage(c.stage, c.training, c.custom, c.tickets, c.retries);
    EXPECT_EQ(pause->buttonRetryThisStage->gameObject().activeSelf(), c.shown);
    EXPECT_EQ(pause->ticketButtonArea->gameObject().activeSelf(), c.shown);
    // Enabled state and ticket text are compared only for a visible button, but the counter below
    // is filled in for the hidden cases too.
    if (c.shown) {
      EXPECT_EQ(pause->buttonRetryThisStage->interactable, c.enabled);
      EXPECT_EQ(pause->ticketButtonArea->textTicket->text, std::to_string(c.tickets));
    }
    EXPECT_EQ(Counter(), "(" + std::to_string(c.retries) + "/5)");
    EXPECT_EQ(pause->objTrainingMode->activeSelf(), c.training || c.custom);
    EXPECT_EQ(pause->textStageType->text, "type C");
    EXPECT_TRUE(pause->objButtonRetry->activeSelf());
    LeaveStage();
  }
}

TEST_F(PauseTest, PanelOpensOnRealTimeAndResumeGivesTheClockBack) {
  Boot();
  data->stage = 2;
  data->stageType = 1;
  LoadStage();
  ASSERT_FLOAT_EQ(pause->canvGp->alpha, 0.0f);
  ASSERT_FALSE(pause->canvGp->blocksRaycasts);  // the closed panel lets touches through to the game
  const int rectAdsBefore = AdsManager::Instance()->showRectCalls();

  Tap("PushedPauseButton");
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedPause"});
  EXPECT_FALSE(pause->objButtonPause->activeSelf());
  EXPECT_EQ(AdsManager::Instance()->showRectCalls(), rectAdsBefore + 1);
  const double gameTime = engine::Time::time();
  Frames(15);  // half a second with the game's clock at 0
  EXPECT_DOUBLE_EQ(engine::Time::time(), gameTime);
  EXPECT_FLOAT_EQ(pause->canvGp->alpha, 1.0f) << "the panel has to show while the game stands still";
  EXPECT_TRUE(pause->canvGp->interactable);
  EXPECT_TRUE(pause->canvGp->blocksRaycasts);

  Tap("PushedResumeButton");
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"PushedPause", "PushedResume"}));
  EXPECT_EQ(tutorial->endPauses, 1);
  EXPECT_TRUE(pause->objButtonPause->activeSelf());
  EXPECT_FALSE(pause->canvGp->blocksRaycasts);
  Frames(15);
  EXPECT_FLOAT_EQ(pause->canvGp->alpha, 0.0f);
  EXPECT_EQ(pause->canvGp->GetComponent<engine::Animator>()->currentStateName(), "Idol");
  EXPECT_GT(engine::Time::time(), gameTime);
  // 15 frames are about half a second, so 0.6 leaves room for a little more than that; had the
  // pause been counted too, the clock would be about 1 s on.
  EXPECT_LT(engine::Time::time(), gameTime + 0.6);  // on from where it stopped, not by the pause
  EXPECT_EQ(Played("ButtonOn"), 2);

  // While the tutorial runs the rectangle ad stays away.
  tutorial->IsTutorialOn = true;
  Tap("PushedPauseButton");
  EXPECT_EQ(AdsManager::Instance()->showRectCalls(), rectAdsBefore + 1);
}

TEST_F(PauseTest, ExitAndRetryGoToTheControllerAsFromThePause) {
  Boot();
  data->stage = 1;
  for (const char* button : {"PushedExitButton", "PushedRetryButton"}) {
    LoadStage();
    Tap("PushedPauseButton");
    Frames(10);
    Tap(button);
    const std::string expected =
        std::string(button) == "PushedExitButton" ? "PushedExit(false)" : "PushedRetry(false)";
    EXPECT_EQ(stage->calls, (std::vector<std::string>{"PushedPause", expected}));
    LeaveStage();
  }
}

TEST_F(PauseTest, PaidReplayCountsItselfAndLeavesAfterAFifthOfARealSecond) {
  Boot();
  PausedStage(2, false, false, 2, 4);
  Frames(10);
  EXPECT_EQ(Counter(), "(4/5)");
  Tap("OnClickRetryThisStage");
  EXPECT_EQ(Counter(), "(5/5)");  // the replay just paid for counts before the scene changes
  EXPECT_EQ(data->numOfTicketFree, 1);
  EXPECT_EQ(Played("Unlock"), 1);
  // Called directly, so the button's own state cannot swallow the tap: the ticket count staying at
  // 1 shows that the method itself refuses it.
  pause->OnClickRetryThisStage();  // a second tap while the scene is about to change
  EXPECT_EQ(data->numOfTicketFree, 1);
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedPause"});
  // At 15 frames to half a second, 0.12 s takes 4 frames, about 0.133 s, and the next 0.1 s takes
  // 3 more, about 0.233 s in all: one check on each side of the 0.2 s.
  RunRealSeconds(0.12);  // since the tap: still short of 0.2 s
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedPause"});
  RunRealSeconds(0.1);  // with the game's clock still at 0
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"PushedPause", "PushedRetryThisStage(false)"}));
  RunRealSeconds(1.0);
  EXPECT_EQ(stage->calls.size(), 2u);
}

TEST_F(PauseTest, ReplayTapThatStillArrivesAtTheLimitOnlySoundsAnError) {
  Boot();
  struct Case {
    int tickets, retries;
    int errors;
  };
  // At 5 of 5 replays the tap gives an error sound even with 3 tickets; without a ticket but below
  // the limit it plays neither Error nor Unlock.
  for (const Case& c : {Case{3, 5, 1}, Case{0, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << c.tickets << " tickets, " << c.retries << " retries");
    // Effects add up over the whole test, so the list is emptied to count each case on its own.
    audio.audio().ClearPlayedEffects();
    PausedStage(2, false, false, c.tickets, c.retries);
    EXPECT_FALSE(pause->buttonRetryThisStage->interactable);
    pause->OnClickRetryThisStage();
    // Longer than the 0.2 s delay, so a replay that had started would be among the calls by now.
    RunRealSeconds(0.5);
    EXPECT_EQ(Played("Error"), c.errors);
    EXPECT_EQ(Played("Unlock"), 0);
    EXPECT_EQ(data->numOfTicketFree, c.tickets);
    EXPECT_EQ(Counter(), "(" + std::to_string(c.retries) + "/5)");
    EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedPause"});
    LeaveStage();
  }
}
