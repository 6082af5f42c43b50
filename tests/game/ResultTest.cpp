/*
 * Puts the numbers of a finished stage into the shared run state, opens the result panel and
 * checks what the player sees, what reaches the disk, what is sent to the ranking server and where
 * the buttons lead. A test calls Boot, sets the records and wallet it starts from, then calls
 * Finish, which fills the run state, loads the stage and shows the result. After that it steps
 * frames or seconds along the panel's animations and waits on a condition for network answers. The
 * stage records the calls it gets from the panel, so the tests can compare the whole list.
 */
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "PauseResultFixture.h"
#include "engine/platform/Files.h"
#include "engine/platform/ScreenSize.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
// The defaults describe a failed first stage of course 1 without a shot. Tests name just the
// fields they care about, and designated initializers must keep the order of declaration.
struct Stage {
  int course = 1;
  int stage = 1;
  int stageType = 1;
  int score1 = 0, score2 = 0, score3 = 0;
  bool completed = false;
  int shots = 0, goals = 0, swishes = 0, maxCombo = 0;
};

class ResultTest : public PanelTest {
 protected:
  // The run state as the game controller leaves it at the end of a stage, then the result.
  void Finish(const Stage& s) {
    // Each field is written, defaults included, so a second Finish in one test inherits nothing
    // from the first. What is not set here, such as numOfRetry, isTraining and isCustomCourse, is
    // up to the test.
    data->currentCourse = s.course;
    data->stage = s.stage;
    data->stageType = s.stageType;
    data->score1 = s.score1;
    data->score2 = s.score2;
    data->score3 = s.score3;
    data->isStageCompleted = s.completed;
    data->numOfShot = s.shots;
    data->numOfGoal = s.goals;
    data->numOfSwish = s.swishes;
    data->numOfMaxCombo = s.maxCombo;
    // The run state has to be in place before the stage loads and the result reads it.
    LoadStage();
    result->ShowResult();
  }
  // The data manager outlives the stage, so wallet and records can still be read afterwards, while
  // the panel is gone.
  void LeaveStage() {
    engine.scenes().UnloadSceneAsync("Stage");
    Frames(2);
  }
  // Looks at the active flag and not at the alpha: a button row faded to 0 counts as both Shown
  // and Invisible.
  static bool Shown(const engine::Ref<engine::GameObject>& o) { return o->activeSelf(); }
  // What the eye tells apart: gone, or all there (a fade's last percent is neither).
  static bool Invisible(const engine::CanvasGroup& g) { return g.alpha < 0.01f; }
  static bool Opaque(const engine::CanvasGroup& g) { return g.alpha > 0.99f; }
  template <class T>
  static bool Shown(const engine::Ref<T>& c) {
    return c->gameObject().activeSelf();
  }
  // Reads the log from the database file itself, oldest row first, as pairs of ticket count and
  // kind. A value that can't be read becomes -1 and so shows up in the comparison.
  std::vector<std::pair<std::int64_t, std::int64_t>> TicketLog() {
    SqliteDatabase db(LogManager::LogDataFilename);
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    for (const DataRow& row :
         db.ExecuteQuery("SELECT num_tickets, kind FROM t_ticket_log ORDER BY seq;").Rows)
      rows.emplace_back(row.Integer("num_tickets").value_or(-1), row.Integer("kind").value_or(-1));
    return rows;
  }
  // What a later start of the game reads: the store as flushed to disk.
  int Flushed(const std::string& key, int fallback = -100) {
    // A second store opened on the same folder sees what was flushed and not what the running game
    // holds in memory. The fallback of -100 is no possible score, so a missing key stands out.
    return engine::PrefsStore(dir).GetInt(key, fallback);
  }
};
}  // namespace

TEST_F(ResultTest, CompletedFirstStageShowsQuestionMarksAndLeadsOnWithoutAnInterstitial) {
  Boot();
  // Makes an interstitial due, so its absence below comes from the stage rule and not from the
  // waiting time between ads.
  InterstitialsDue();
  Finish({.course = 1,
          .stage = 1,
          .score1 = 1200,
          .completed = true,
          .shots = 9,
          .goals = 7,
          .swishes = 2,
          .maxCombo = 4});
  // The score counts up to the total, and the new best is celebrated once it stands.
  RunRealSeconds(0.2);
  EXPECT_NE(result->textScore->text, "1,200");
  EXPECT_FALSE(Shown(result->objNewBest));
  // Frames run at 30 a second here, so this is a little over 0.8 s, enough for the count and the
  // fade.
  Frames(25);
  EXPECT_TRUE(Shown(result->objNewBest));
  EXPECT_TRUE(Opaque(*result->canvGp));
  EXPECT_EQ(result->textScore->text, "1,200");
  EXPECT_EQ(result->textScore1->text, "1,200");
  EXPECT_EQ(result->textScore2->text, "?");
  EXPECT_EQ(result->textScore3->text, "?");
  // 7 of 9 shots is 77.8%. The swish rate is taken from the goals, not the shots: 2 of 7 is 28.6%.
  EXPECT_EQ(result->textGoalRate->text, "77.8%");
  EXPECT_EQ(result->textGoalNum->text, "7/9");
  EXPECT_EQ(result->textSwishRate->text, "28.6%");
  EXPECT_EQ(result->textSwishNum->text, "2/7");
  EXPECT_EQ(result->textMaxCombo->text, "4");
  EXPECT_TRUE(Shown(result->objTextCompleted));
  EXPECT_FALSE(Shown(result->objTextFailed));
  EXPECT_EQ(Played("Completed"), 1);

  EXPECT_TRUE(Shown(result->objButtonNext));
  EXPECT_TRUE(Shown(result->objButtonRetry));
  EXPECT_FALSE(Shown(result->objButtonLB));
  EXPECT_FALSE(Shown(result->objButtonShare));
  EXPECT_FALSE(Shown(result->objButtonBackTitle));
  EXPECT_FALSE(Shown(result->buttonRetryThisStage));
  // The two share the row's middle at one size, the way on marked as the main action.
  EXPECT_FALSE(Shown(result->objDummy));
  {
    const auto* retry = result->objButtonRetry->GetComponent<engine::RectTransform>();
    const auto* next = result->objButtonNext->GetComponent<engine::RectTransform>();
    const float rowWidth = result->canvGpButtonArea->GetComponent<engine::RectTransform>()->size().x;
    EXPECT_EQ(retry->sizeDelta, next->sizeDelta);
    // Positions count from the row's left edge, so the average of the two lies at half the row's
    // width when they stand evenly about its middle.
    EXPECT_NEAR((retry->anchoredPosition.x + next->anchoredPosition.x) * 0.5f, rowWidth * 0.5f, 0.5f);
    EXPECT_NE(result->objButtonNext->GetComponent<engine::Graphic>()->color,
              result->objButtonRetry->GetComponent<engine::Graphic>()->color);
  }
  EXPECT_FALSE(Shown(result->textRank));
  EXPECT_FALSE(Shown(result->rectTextRank));
  EXPECT_FALSE(data->isEndCourse);
  EXPECT_FALSE(result->isInsteHit) << "no interstitial between the stages of a course";
  EXPECT_TRUE(result->canvGpButtonArea->interactable);

  Tap("PushedNextButton");
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedNext"});
  // With no interstitial due, a second tap still goes through; compare the test with many taps,
  // where only the first leads on.
  Tap("PushedRetryButton");
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"PushedNext", "PushedRetry(true)"}));
}

TEST_F(ResultTest, FailingStageTwoGradesTheRunningTotalAndCanSetTheCourseBest) {
  Boot("4711");
  // The run's 9000 + 7000 = 16000 beats this 12000, and with the 5000 of course 3 the total sent
  // to the server becomes 21000.
  data->dicCourseBestScore["1"] = 12000;
  data->dicCourseBestScore["3"] = 5000;
  data->appearedStageType = 6;  // only the records decide whether anything is sent
  data->numOfTicketFree = 10;
  Finish({.course = 1, .stage = 2, .stageType = 2, .score1 = 9000, .score2 = 7000});
  Frames(25);  // the score has counted up
  EXPECT_EQ(result->textScore->text, "16,000");
  EXPECT_EQ(result->textScore1->text, "9,000");
  EXPECT_EQ(result->textScore2->text, "7,000");
  EXPECT_EQ(result->textScore3->text, "?");
  // Without a shot or a goal there is nothing to divide by, and both rates read 0%.
  EXPECT_EQ(result->textGoalRate->text, "0%");
  EXPECT_EQ(result->textGoalNum->text, "0/0");
  EXPECT_EQ(result->textSwishRate->text, "0%");
  EXPECT_TRUE(Shown(result->objTextFailed));
  EXPECT_TRUE(Shown(result->textCourseNumber));
  EXPECT_EQ(result->textCourseNumber->text, "course 1");

  EXPECT_EQ(result->textRank->text, "B");
  EXPECT_EQ(result->textRank->color, data->colorRankText[4]);
  EXPECT_TRUE(Shown(result->textRank));
  EXPECT_TRUE(Shown(result->objButtonLB));
  EXPECT_TRUE(Shown(result->objButtonBackTitle));
  EXPECT_FALSE(Shown(result->objButtonNext));
  EXPECT_TRUE(Shown(result->buttonRetryThisStage));
  EXPECT_TRUE(result->buttonRetryThisStage->interactable);
  EXPECT_FALSE(Shown(result->objDummy));
  EXPECT_TRUE(data->isEndCourse);

  // The unfinished course's total is the new best, saved and flushed.
  EXPECT_TRUE(data->isBestScore);
  EXPECT_EQ(data->GetCourseBestScore(1), 16000);
  // The disk is read without waiting for a later save, so a game closed on this screen keeps its
  // new best.
  EXPECT_EQ(Flushed(StoredKeys::CourseBest(1)), 16000);
  EXPECT_EQ(Flushed(StoredKeys::StageBest(1, 2)), 7000);
  // A grade before the final stage pays nothing and raises no best grade.
  EXPECT_EQ(result->numOfRankBonus, 3);
  // Well past the 3.7 s by which a due bonus has been paid, as the SSS test shows.
  RunRealSeconds(5.0);
  EXPECT_EQ(data->numOfTicketFree, 10);
  EXPECT_EQ(data->GetCourseBestRank(1), 0);
  EXPECT_FALSE(Shown(result->rectRankBonus));

  // The rank appears after the entry was answered, so once it stands the form has surely reached
  // the server and can be read.
  ASSERT_TRUE(FramesUntilAnswered([&] { return result->textRankingRank->text == "1,234"; }))
      << result->textRankingRank->text;
  const auto forms = server.Forms("entryrank");
  ASSERT_EQ(forms.size(), 1u);
  // A missing field comes back as "<absent>", which fails the comparison with a readable message
  // instead of dereferencing the end iterator.
  auto param = [&](const char* key) {
    auto it = forms[0].find(key);
    return it == forms[0].end() ? std::string("<absent>") : it->second;
  };
  EXPECT_EQ(param("diu"), "4711");
  EXPECT_EQ(param("scores1"), "-1");  // stage bests come from the store: stage 1 has none yet
  EXPECT_EQ(param("scores2"), "7000");
  EXPECT_EQ(param("scores3"), "-1");
  EXPECT_EQ(param("scorec"), "16000");
  EXPECT_EQ(param("scoret"), "21000");
  EXPECT_EQ(param("course"), "1");
}

TEST_F(ResultTest, TheWorldRankNumberStandsClearOfItsCaption) {
  Boot("");
  Finish({.course = 1, .stage = 1, .stageType = 1, .score1 = 400});
  // The caption is looked up by name beside the number, so renaming that object breaks this test
  // at the null check.
  engine::Transform* caption = result->textRankingRank->transform().parent()->Find("RankingRankCapt");
  ASSERT_NE(caption, nullptr);
  const float captionRight =
      caption->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners()[2].x;
  const float numberLeft =
      result->textRankingRank->GetComponent<engine::RectTransform>()->GetWorldCorners()[0].x;
  // Compares the caption's right edge with the number's left edge, so an overlap would give a
  // negative gap and fail as well.
  EXPECT_GE(numberLeft - captionRight, 20.0f);
}

TEST_F(ResultTest, AFailedAnswerLeavesThePositionEmpty) {
  Boot("4711");
  server.SetEntryAnswer(R"({"errcd":5})");
  Finish({.course = 1, .stage = 1, .stageType = 3, .score1 = 400});
  ASSERT_TRUE(FramesUntilAnswered([&] { return server.Forms("entryrank").size() == 1; }));
  // The text is empty before any answer too, so the extra frames give a wrong number or a
  // follow-up request time to appear.
  for (int i = 0; i < 60; ++i) engine.StepFrame();
  EXPECT_EQ(result->textRankingRank->text, "");
  // The position is asked for after an accepted entry, so a refused one must not lead to a second
  // request.
  EXPECT_TRUE(server.Forms("getrank").empty());
}

TEST_F(ResultTest, AReplayWithoutANewBestStillShowsTheWorldRankAndFlushesNothing) {
  Boot("4711");
  // This run's 5000 stays below both the course best of 12000 and the stage best of 6000, so
  // nothing improves, yet the entry is still sent with those bests.
  data->dicCourseBestScore["1"] = 12000;
  engine::PrefsStore& prefs = engine::PlatformServices::Current()->prefs;
  prefs.SetInt(StoredKeys::StageBest(1, 1), 6000);
  data->appearedStageType = 6;
  // Serves as a marker: a flush writes the pending values, so finding 77 on disk would give away a
  // flush that had no reason.
  prefs.SetInt(StoredKeys::PlayCnt, 77);  // not yet flushed
  Finish({.course = 1, .stage = 1, .stageType = 1, .score1 = 5000, .completed = true});
  EXPECT_FALSE(data->isBestScore);
  ASSERT_TRUE(FramesUntilAnswered([&] { return result->textRankingRank->text == "1,234"; }))
      << result->textRankingRank->text;
  const auto forms = server.Forms("entryrank");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].find("scores1")->second, "6000");  // the bests, not this run's score
  EXPECT_EQ(forms[0].find("scorec")->second, "12000");
  EXPECT_NE(Flushed(StoredKeys::PlayCnt), 77) << "nothing was improved, so nothing is flushed";
}

TEST_F(ResultTest, FirstSSSAfterAnAPaysNineteenTicketsOnTheBonusTimeline) {
  Boot();
  // The stored 5 is the A that the new grade improves on. It must be set before Finish, because
  // the bonus is worked out inside ShowResult.
  data->dicCourseBestRank["2"] = 5;
  data->numOfTicketFree = 10;
  // The count runs on for as long as the ads manager lives, so the test compares against its value
  // before the result.
  const int rectAds = AdsManager::Instance()->showRectCalls();
  Finish({.course = 2,
          .stage = 3,
          .stageType = 4,
          .score1 = 100000,
          .score2 = 100000,
          .score3 = 100000,
          .completed = true});
  // No frame has run since Finish. Grade, bonus size and new best grade are settled and flushed at
  // once, and just the payment waits for the animation.
  EXPECT_EQ(result->textRank->text, "SSS");
  EXPECT_EQ(result->numOfRankBonus, 19);
  EXPECT_EQ(result->textRankBonusNum->text, "19");
  EXPECT_EQ(data->GetCourseBestRank(2), 8);
  EXPECT_EQ(Flushed(StoredKeys::CourseBestRank(2)), 8);
  // The buttons wait unseen and untouchable while the rank letter drops in from larger than life.
  EXPECT_TRUE(Shown(result->canvGpButtonArea));
  EXPECT_TRUE(Invisible(*result->canvGpButtonArea));
  EXPECT_FALSE(result->canvGpButtonArea->interactable);
  EXPECT_GT(result->rectTextRank->transform().localScale().x, 2.0f);
  EXPECT_TRUE(Shown(result->ticketButtonArea));
  EXPECT_TRUE(Shown(result->objButtonShare));

  // The timeline from here: nothing paid at 3.5 s, tickets in the wallet by 3.7 s, the rectangle
  // ad by 3.85 s and the buttons usable by 4.15 s. The waits are cut to fall between these steps,
  // so a changed duration in the panel means changing them too.
  RunRealSeconds(3.5);
  EXPECT_TRUE(Opaque(*result->canvGpTextRank));
  EXPECT_FLOAT_EQ(result->rectTextRank->transform().localScale().x, 1.0f) << "at rest in its own size";
  EXPECT_EQ(data->numOfTicketFree, 10) << "paid when the badge has popped";
  RunRealSeconds(0.2);
  EXPECT_EQ(data->numOfTicketFree, 29);
  // One row of nineteen tickets, logged under kind 2, the same kind the test below finds for its
  // bonus.
  EXPECT_EQ(TicketLog(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{19, 2}}));
  EXPECT_EQ(AdsManager::Instance()->showRectCalls(), rectAds);
  RunRealSeconds(0.15);  // 3.85 s
  EXPECT_EQ(AdsManager::Instance()->showRectCalls(), rectAds + 1);
  EXPECT_FALSE(result->canvGpButtonArea->interactable);
  RunRealSeconds(0.3);
  EXPECT_TRUE(Opaque(*result->canvGpButtonArea));
  EXPECT_TRUE(result->canvGpButtonArea->interactable);
  EXPECT_FALSE(result->isDispRankBonusPlus);  // no rewarded video is ever ready yet
  EXPECT_FALSE(Shown(result->canvGpRankBonusPlus));

  // Headless there is no picture of the screen: share writes and shares nothing.
  RunRealSeconds(1.0);
  EXPECT_EQ(result->screenShot, nullptr);
  EXPECT_FALSE(Shown(result->rawImageShare));
  Tap("PushedShareButton");
  EXPECT_FALSE(engine::Files::Exists(Result::GetPathForSaveShareImage()));
  // More than 10 s have passed by now, so a second payment or a repeated animation would have
  // shown in the wallet.
  RunRealSeconds(5.0);
  EXPECT_EQ(data->numOfTicketFree, 29);  // once
}

TEST_F(ResultTest, BonusReachesTheWalletWhenTheStageGoesBeforeTheBadgePops) {
  Boot();
  data->numOfTicketFree = 4;
  // 3000 + 4000 + 4000 = 11000 earns the C, whose bonus takes the wallet from 4 to 5.
  Finish({.course = 1, .stage = 3, .score1 = 3000, .score2 = 4000, .score3 = 4000, .completed = true});
  ASSERT_EQ(result->numOfRankBonus, 1);  // a first "C"
  RunRealSeconds(1.0);
  // Leaves at 1.0 s, long before the badge would pay. The stage going away has to settle the open
  // bonus itself, and the single log row shows it was paid once.
  LeaveStage();
  EXPECT_EQ(data->numOfTicketFree, 5);
  EXPECT_EQ(TicketLog(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}}));
  EXPECT_EQ(data->GetCourseBestRank(1), 3);
}

TEST_F(ResultTest, TrainingSavesNothingSendsNothingAndLeavesAtOnce) {
  Boot("4711");
  InterstitialsDue();
  data->isTraining = true;
  // Stage type 5 would raise this 0 in a normal run, so a change here would mean that training had
  // touched the records.
  data->appearedStageType = 0;
  const int rectAds = AdsManager::Instance()->showRectCalls();
  // Taken before the result and compared with itself later, so it does not matter whether the key
  // exists on disk.
  const int storedAppeared = Flushed(StoredKeys::AppearedStageType);
  Finish(
      {.course = 0, .stage = 3, .stageType = 5, .score3 = 4200, .completed = true, .shots = 3, .goals = 1});
  EXPECT_TRUE(data->isEndCourse);
  EXPECT_FALSE(result->isInsteHit);
  EXPECT_TRUE(Shown(result->objTextResult));
  EXPECT_FALSE(Shown(result->textCourseNumber));
  for (auto* row : {&result->textScore1Capt, &result->textScore2Capt, &result->textScore3Capt,
                    &result->textScore1, &result->textScore2, &result->textScore3})
    EXPECT_FALSE(Shown(*row));
  EXPECT_EQ(result->textGoalRate->text, "33.3%");
  EXPECT_FALSE(Shown(result->objButtonLB));
  EXPECT_FALSE(Shown(result->objButtonNext));
  EXPECT_FALSE(Shown(result->objButtonShare));
  EXPECT_TRUE(Shown(result->objButtonBackTitle));
  EXPECT_TRUE(Shown(result->canvGpButtonArea));
  EXPECT_FALSE(Shown(result->textRank));

  // Two seconds of the result, then every request it made answered: none may be a score.
  Frames(60);
  ASSERT_TRUE(FramesUntilAnswered([&] { return platform->http.ActiveTransfers() == 0; }));
  EXPECT_TRUE(server.Forms("entryrank").empty());
  EXPECT_EQ(data->appearedStageType, 0);
  EXPECT_EQ(Flushed(StoredKeys::AppearedStageType), storedAppeared);
  EXPECT_FALSE(platform->prefs.HasKey(StoredKeys::StageBest(0, 3)));
  // Stricter than reading the disk: not even a change waiting for a later flush may be left
  // behind.
  EXPECT_FALSE(platform->prefs.HasUnflushedChanges());
  EXPECT_EQ(AdsManager::Instance()->showRectCalls(), rectAds);

  Tap("PushedExitButton");
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedExit(true)"});
}

TEST_F(ResultTest, DueInterstitialThatCannotComeLeadsOnOnceForManyTaps) {
  Boot();
  InterstitialsDue();
  Finish({.course = 1, .stage = 2, .score1 = 1500, .score2 = 600});
  Frames(15);
  // A failed stage 2 ends the course, so here the due interstitial does apply, unlike after a
  // cleared stage 1.
  ASSERT_TRUE(result->isInsteHit);
  Tap("PushedExitButton");
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedExit(true)"}) << "the player is never held";
  // Once the first tap has led on, later ones are counted but go nowhere, even from another
  // button. Otherwise the stage could be told to leave twice.
  Tap("PushedExitButton");
  Tap("PushedRetryButton");
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedExit(true)"});
  EXPECT_EQ(result->tapCount, 3);
}

TEST_F(ResultTest, StageRetrySpendsOneTicketAndReopensTheCourseRow) {
  Boot();
  data->numOfTicketFree = 3;
  data->numOfRetry = 1;
  data->currentCourse = 1;
  // Opens the course's row in the log, which the later call closes. The retry must then reopen
  // this same row.
  data->LogMng->InsertOrUpdateCourseRecord(1, false, 0);
  Finish({.course = 1, .stage = 2, .score1 = 1500, .score2 = 600});
  ASSERT_TRUE(data->isEndCourse);
  data->LogMng->InsertOrUpdateCourseRecord(1, true, 1);  // as the controller does after the result
  // Opens the database anew for each look, so it reads what is stored now. It also insists on
  // exactly one row: a retry that added a second would fail here.
  auto courseRow = [&] {
    SqliteDatabase db(LogManager::LogDataFilename);
    const auto rows = db.ExecuteQuery("SELECT end_ymd, end_hms FROM t_course_record ORDER BY seq;").Rows;
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty()
               ? std::pair<std::int64_t, std::int64_t>{-1, -1}
               : std::pair{rows[0].Integer("end_ymd").value_or(-1), rows[0].Integer("end_hms").value_or(-1)};
  };
  EXPECT_EQ(courseRow().first, 261218);  // ended (18 December 2026)
  Frames(15);
  EXPECT_EQ(result->textRetryNumOfTimes->text, "(1/5)");
  EXPECT_EQ(result->ticketButtonArea->textTicket->text, "3");

  // The tap books everything at once: the retry count goes from 1 to 2, the tickets from 3 to 2,
  // and the row's end back to 0.
  Tap("OnClickRetryThisStage");
  EXPECT_EQ(result->textRetryNumOfTimes->text, "(2/5)");
  EXPECT_EQ(data->numOfTicketFree, 2);
  EXPECT_EQ(Played("Unlock"), 1);
  EXPECT_EQ(courseRow(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  // Calls the handler directly, past the button, so the guard against paying twice has to be in
  // the handler itself.
  result->OnClickRetryThisStage();  // a second tap before the scene changes
  EXPECT_EQ(data->numOfTicketFree, 2);
  EXPECT_TRUE(stage->calls.empty());
  // The stage hears of the retry a moment after the booking, which is why its list was still empty
  // above.
  RunRealSeconds(0.25);
  EXPECT_EQ(stage->calls, std::vector<std::string>{"PushedRetryThisStage(true)"});
}

TEST_F(ResultTest, StageRetryTakesNoInputWithoutATicketOrAfterFiveRetries) {
  Boot();
  struct Case {
    int tickets, retries, errors;
  };
  // The two limits behave differently: without a ticket the tap is silent, while after five
  // retries it plays the error sound once. Neither takes a ticket.
  for (const Case& c : {Case{0, 0, 0}, Case{4, 5, 1}}) {
    SCOPED_TRACE(testing::Message() << c.tickets << " tickets, " << c.retries << " retries");
    // The played effects would otherwise add up over the cases and spoil the count for the second
    // one.
    audio.audio().ClearPlayedEffects();
    // Both values are set before Finish because the button's state is read straight after it, with
    // no frame between.
    data->numOfTicketFree = c.tickets;
    data->numOfRetry = c.retries;
    Finish({.course = 1, .stage = 2, .score1 = 1500, .score2 = 600});
    EXPECT_TRUE(Shown(result->buttonRetryThisStage));
    EXPECT_FALSE(result->buttonRetryThisStage->interactable);
    result->OnClickRetryThisStage();  // a tap that still arrives
    RunRealSeconds(0.5);
    EXPECT_EQ(Played("Error"), c.errors);
    EXPECT_EQ(data->numOfTicketFree, c.tickets);
    EXPECT_TRUE(stage->calls.empty());
    // Removes this stage so that the next case loads its own.
    LeaveStage();
  }
}

TEST_F(ResultTest, CustomCourseIsLabelledByItsTypesAndSentAsCourseZero) {
  Boot("4711");
  data->isCustomCourse = true;
  // Types turn into letters by their place in the alphabet: 1, 3 and 6 give A, C and F.
  data->stage1Type = 1;
  data->stage2Type = 3;
  data->stage3Type = 6;
  data->appearedStageType = 6;
  data->dicCourseBestScore["1"] = 20000;
  Finish({.course = 0, .stage = 2, .stageType = 3, .score1 = 3000, .score2 = 1000});
  EXPECT_EQ(result->textCourseNumber->text, "training course A→C→F");
  EXPECT_TRUE(Shown(result->textCourseNumber));
  EXPECT_FALSE(Shown(result->objButtonLB));
  EXPECT_FALSE(Shown(result->textRank));
  EXPECT_FALSE(Shown(result->buttonRetryThisStage));
  EXPECT_TRUE(data->isEndCourse);
  ASSERT_TRUE(FramesUntilAnswered([&] { return server.Forms("entryrank").size() == 1; }));
  const auto form = server.Forms("entryrank")[0];
  EXPECT_EQ(form.find("course")->second, "0");
  // Custom scores count towards no best, so the 3000 and 1000 of this run are not sent, and the
  // total is the 20000 of course 1 alone.
  for (const char* key : {"scores1", "scores2", "scores3", "scorec"})
    EXPECT_EQ(form.find(key)->second, "-1") << key;
  EXPECT_EQ(form.find("scoret")->second, "20000");
}

namespace {
struct ScreenShape {
  const char* name;
  int width, height;
  engine::ScreenRect safe;
};
// GoogleTest finds this by argument lookup and prints the shape's name in failures instead of its
// raw bytes.
void PrintTo(const ScreenShape& s, std::ostream* out) { *out << s.name; }

class ResultShapeTest : public ResultTest, public ::testing::WithParamInterface<ScreenShape> {
 protected:
  // Takes two opposite corners, which is enough for a rectangle that is not rotated.
  static glm::vec4 Rect(const engine::GameObject& o) {
    const auto c = o.GetComponent<engine::RectTransform>()->GetWorldCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};  // x0, y0, x1, y1 in pixels from the bottom left
  }
  // Touching edges count as apart: one rectangle ending at x 300 and another starting there pass.
  static bool Apart(glm::vec4 a, glm::vec4 b) { return a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y; }
};

// The share picture is the panel as the player earned it: the extra-ticket offer, which comes in
// the rectangle ad's slot once the grade has landed, lies outside it and clear of the grade, the
// bonus badge and the buttons, inside the safe area, on every screen shape.
TEST_P(ResultShapeTest, TheOfferKeepsItsOwnPlaceOutsideTheSharePicture) {
  const ScreenShape& shape = GetParam();
  // Size and safe area come before Boot so that the whole layout is built for this shape.
  engine::ApplyScreenSize(shape.width, shape.height);
  platform->device.SetSafeArea(shape.safe);
  Boot();
  Finish({.course = 1, .stage = 3, .score1 = 100000, .score2 = 100000, .score3 = 100000, .completed = true});
  // Beyond the 4.15 s at which the SSS test finds the buttons usable, so grade, badge and buttons
  // have reached their resting places.
  RunRealSeconds(4.5);
  // The offer stays hidden by itself here, since no rewarded video becomes ready, so the test
  // shows it by hand and gives the layout a frame.
  result->canvGpRankBonusPlus->gameObject().SetActive(true);
  Frames(1);
  const glm::vec4 offer = Rect(result->canvGpRankBonusPlus->gameObject());
  const glm::vec4 picture = Rect(result->rectContentArea->gameObject());
  for (const engine::GameObject* o : {&result->rectContentArea->gameObject(), &result->rectTextRank->gameObject(),
                                      &result->rectRankBonus->gameObject(), &result->canvGpButtonArea->gameObject(),
                                      &result->ticketButtonArea->gameObject()})
    EXPECT_TRUE(Apart(offer, Rect(*o))) << o->name();
  for (const engine::GameObject* o : {&result->canvGpButtonArea->gameObject(), &result->ticketButtonArea->gameObject()})
    EXPECT_TRUE(Apart(picture, Rect(*o))) << o->name();
  // On the notched shape the safe area runs from 100 to 2250 of 2340 pixels, so both the lower and
  // the upper limit differ from the screen's edges.
  const engine::ScreenRect& safe = shape.safe;
  EXPECT_GE(offer.x, safe.x);
  EXPECT_GE(offer.y, safe.y);
  EXPECT_LE(offer.z, safe.x + safe.width);
  EXPECT_LE(picture.w, safe.y + safe.height);
  // Screen size and safe area outlive the panel, so they are put back for the tests that follow.
  engine::ApplyScreenSize(1080, 1920);
  platform->device.SetSafeArea(std::nullopt);
}

// The shape's name becomes the end of the test's name, where GoogleTest accepts only letters,
// digits and underscores, so new names must keep to these and be unique.
INSTANTIATE_TEST_SUITE_P(Shapes, ResultShapeTest,
                         ::testing::Values(ScreenShape{"phone", 540, 960, {0, 0, 540, 960}},
                                           ScreenShape{"notched", 1080, 2340, {0, 100, 1080, 2150}},
                                           ScreenShape{"tablet", 1440, 1920, {0, 0, 1440, 1920}}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
