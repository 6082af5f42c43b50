/*
 * Puts the ticket counter, the gift button and the time event dialog on a small screen built in
 * code and checks what they show as time passes. A test that uses the widgets calls Load for the
 * stored state, edits that state, then calls BuildScreen, which fills the three widget pointers.
 * From there it steps whole frames and reads the widgets' public parts directly. The stored state
 * and the widgets meet only through DataManager, so the order Load, edit, BuildScreen matters.
 */
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/UIParts/TimeEventDialog.h"
#include "My/Script/UIParts/TimeGiftButton.h"
#include "engine/ui/UiImage.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "RecordsFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
class RecordsUiTest : public RecordsTest {
 protected:
  // A screen with the three widgets, as the title screen places them.
  void BuildScreen() {
    // The builder captures this and fills the pointers again for each load, so pointers taken from
    // an earlier screen must not be used after a new BuildScreen.
    engine.scenes().Register("Screen", [this](engine::Scene& s) {
      engine::GameObject& canvas = ui::Canvas(s, "Canvas", 10);
      tickets = &BuildTicketButtonArea(canvas, ui::Layout::At({0.8f, 0.95f}, {0, 0}, {300, 110}));
      gift = &BuildTimeGiftButton(canvas, ui::Layout::At({0.2f, 0.95f}, {0, 0}, {260, 110}), [] {});
      dialog = &BuildTimeEventDialog(s);
    });
    engine.scenes().LoadScene("Screen");
    Frames(1);
  }
  // Unscaled time goes on while the time scale is 0, which the ticket test needs for its waits to
  // end.
  double RealSeconds() const { return engine::Time::unscaledTime(); }
  // Steps whole frames, so it can overshoot by up to one frame. The 1e-9 slack keeps a rounding
  // error in the sum from costing an extra frame.
  void RunRealSeconds(double seconds) {
    const double end = RealSeconds() + seconds;
    while (RealSeconds() < end - 1e-9) engine.StepFrame();
  }

  // The scene owns the widgets. These are null until BuildScreen and stale once the scene is
  // unloaded.
  TicketButtonArea* tickets = nullptr;
  TimeGiftButton* gift = nullptr;
  TimeEventDialog* dialog = nullptr;
};
}  // namespace

TEST_F(RecordsUiTest, GiftButtonWaitsForAGradedCourseOneAndRewardedAdsOn) {
  struct Case {
    int courseOneBest;
    bool adsReward;
    bool shown;
  };
  // 2999 and 3000 pin the threshold from both sides, -1 stands below it, and the last case has a
  // high score but fails on the ads switch alone.
  for (const Case& c :
       {Case{-1, true, false}, Case{2999, true, false}, Case{3000, true, true}, Case{50000, false, false}}) {
    DataManager& d = Load();
    d.dicCourseBestScore["1"] = c.courseOneBest;
    d.AdsRewardOn = c.adsReward;
    BuildScreen();
    EXPECT_EQ(gift->gameObject().activeSelf(), c.shown) << c.courseOneBest << " " << c.adsReward;
    // The screen and the data manager both go before the next pass loads its own, and the frame
    // gives the unload time to finish.
    engine.scenes().UnloadSceneAsync("Screen");
    engine::Destroy(d.gameObject());
    Frames(1);
  }
}

TEST_F(RecordsUiTest, GiftButtonCountsDownAndOpensOnTime) {
  DataManager& d = Load();
  d.dicCourseBestScore["1"] = 3000;
  // A frame has passed by the time the text is read, so slightly less than 2 s is left, and the
  // whole seconds give "00:01".
  d.dtGiftTime = Now().AddSeconds(2.0);
  BuildScreen();
  ASSERT_TRUE(gift->gameObject().activeSelf());
  EXPECT_EQ(gift->textChargeTime->text, "00:01");
  EXPECT_FLOAT_EQ(gift->canvGpButton->alpha, 0.5f);
  EXPECT_EQ(gift->imagePlate->color, ui::colors::Panel);  // waiting: a dark plate, white time
  EXPECT_EQ(gift->textChargeTime->color, ui::colors::White);
  // The gift opens at 2.0 s and the next refresh comes by 2.25 s at the latest, so 2.3 s is
  // enough.
  RunRealSeconds(2.3);  // the text refreshes every quarter second
  EXPECT_EQ(gift->textChargeTime->text, "gift");
  EXPECT_FLOAT_EQ(gift->canvGpButton->alpha, 1.0f);
  EXPECT_EQ(gift->imagePlate->color, ui::colors::Gold);
  EXPECT_EQ(gift->textChargeTime->color, ui::colors::Black);
  EXPECT_TRUE(gift->CheckButtonEnableAndSetChargeTimeText());
}

TEST_F(RecordsUiTest, FirstGiftOpensFiveMinutesAfterTheFirstStart) {
  DataManager& d = Load();
  // Starting from true shows that the call itself writes false.
  bool open = true;
  d.TimeStringOfGiftTimeLeft(open);
  EXPECT_FALSE(open);
  // Stops 1000 ns short of 300 s; the second advance lands exactly on the limit, which already
  // counts as open.
  engine.manualClock()->AdvanceNanos(5LL * 60 * engine::TimeState::NanosPerSecond - 1000);
  d.TimeStringOfGiftTimeLeft(open);
  EXPECT_FALSE(open);
  engine.manualClock()->AdvanceNanos(1000);
  d.TimeStringOfGiftTimeLeft(open);
  EXPECT_TRUE(open);
}

TEST_F(RecordsUiTest, DialogButtonsWakeWhenAVideoIsReadyOrAfterSixteenChecks) {
  Load();
  BuildScreen();
  int loads = 0;
  bool ready = false;
  // Both hooks capture locals by reference, so setting ready later changes the answer without
  // installing a new hook.
  dialog->loadReward = [&] { ++loads; };
  dialog->isRewardAdsReady = [&] { return ready; };
  int closed = 0, claimed = 0;
  dialog->gameObject().SetActive(true);
  dialog->ShowDialog(
      3, [&] { ++closed; }, [&] { ++claimed; });
  Frames(1);
  EXPECT_EQ(dialog->textNumOfTickets->text, "3");
  EXPECT_FALSE(dialog->canvGpButtons->interactable);  // still popping in
  RunRealSeconds(0.45);
  EXPECT_TRUE(dialog->canvGpButtons->interactable);
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(dialog->btnClose->interactable);
  // Adds up to about 7.95 s, just short of the last check. The next 0.6 s passes it at about 8.55
  // s.
  RunRealSeconds(7.5);
  EXPECT_FALSE(dialog->btnClaim->interactable);  // about 8 s without a video
  RunRealSeconds(0.6);
  EXPECT_TRUE(dialog->btnClose->interactable);
  EXPECT_TRUE(dialog->btnClaim->interactable);
  EXPECT_EQ(dialog->cntReChk, TimeEventDialog::MaxReChk);

  // Claiming runs its own callback and not the close one, and locks the buttons at once, before
  // the dialog has popped out.
  dialog->OnClickButtonClaim();
  EXPECT_EQ(claimed, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(dialog->canvGpButtons->interactable);
  RunRealSeconds(0.45);
  EXPECT_FALSE(dialog->canvGpBG->gameObject().activeSelf());

  // Shown again with a video ready: the buttons wake at the first check.
  ready = true;
  // The close button was left awake by the first showing, so finding it asleep here proves that
  // ShowDialog resets it. The count goes from its maximum back to 0 as well.
  dialog->ShowDialog(
      3, [&] { ++closed; }, nullptr);
  EXPECT_TRUE(dialog->canvGpBG->gameObject().activeSelf());
  EXPECT_FALSE(dialog->btnClose->interactable);
  RunRealSeconds(0.45);
  EXPECT_TRUE(dialog->btnClose->interactable);
  EXPECT_EQ(dialog->cntReChk, 0);
  dialog->OnClickButtonClose();
  EXPECT_EQ(closed, 1);
}

TEST_F(RecordsUiTest, TicketCountAnimatesOnRealTime) {
  DataManager& d = Load();
  BuildScreen();
  Frames(1);
  EXPECT_EQ(tickets->textTicket->text, "10");
  engine::RectTransform& rect = *tickets->textTicket->GetComponent<engine::RectTransform>();
  const glm::vec2 home = rect.anchoredPosition;

  engine::Time::SetTimeScale(0.0);  // a paused game still animates its ticket count
  // The wallet changes at once while the label keeps the old number until the animation swaps it:
  // "10" at 0.1 s, "13" at 0.2 s, back to normal size by 0.7 s.
  d.AddTicketFree(3);
  tickets->PlusTicketWithAnime();
  RunRealSeconds(0.1);
  EXPECT_EQ(tickets->textTicket->text, "10");
  EXPECT_GT(tickets->textTicket->transform().localScale().x, 1.05f);
  RunRealSeconds(0.1);
  EXPECT_EQ(tickets->textTicket->text, "13");
  RunRealSeconds(0.5);
  EXPECT_NEAR(tickets->textTicket->transform().localScale().x, 1.0f, 1e-4);

  d.UseTicket(1, 0);
  tickets->MinusTicketWithAnime();
  RunRealSeconds(0.3);
  EXPECT_LT(rect.anchoredPosition.y, home.y - 5.0f);
  EXPECT_FLOAT_EQ(rect.anchoredPosition.x, home.x);
  EXPECT_EQ(tickets->textTicket->text, "12");
  // A second change mid-way starts again from the resting place.
  d.AddTicketFree(3);
  // The label is still more than 5 units below its place here. Without the reset, the new
  // animation would take that offset as its resting place.
  tickets->PlusTicketWithAnime();
  EXPECT_EQ(rect.anchoredPosition, home);
  RunRealSeconds(0.7);
  EXPECT_EQ(rect.anchoredPosition, home);
  EXPECT_EQ(tickets->textTicket->text, "15");
  // The time scale is global to the engine, so it is put back for whatever runs next.
  engine::Time::SetTimeScale(1.0);
}
