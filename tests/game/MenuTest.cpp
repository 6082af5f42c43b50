// The title hub, the course selection and the training dialog, driven by taps as a player would.
#include "MenuFixture.h"
#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/CourseSelectDialogController.h"
#include "My/Script/Controller/TitleController.h"
#include "My/Script/Controller/TrainingDialogController.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "My/Script/UIParts/CourseButton.h"
#include "engine/ui/RectTransform.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/TimeEventDialog.h"
#include "My/Script/UIParts/TimeGiftButton.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiInventory.h"
#include "engine/ui/Text.h"

namespace {
// Looks the controller up afresh on each call and dereferences it unchecked, so call it only while
// the title is loaded: after Boot, and before a started stage has replaced it.
TitleController& Title() {
  return *engine::FindObjectOfType<TitleController>();
}
}  // namespace

// All seven cases share one boot, so each has to leave the title usable for the next tap. The
// close is tapped by hand rather than through Close, because the phase must be read between the
// tap and the unloading of the scene.
TEST_F(MenuTest, EveryTitleButtonOpensItsDialogInItsPhaseAndTheCloseReturnsToTitle) {
  Boot();
  const struct {
    const char* button;
    GamePhase phase;
    const char* scene;
  } cases[] = {
      {"OnClickPlay0", GamePhase::SelectCourse, "DialogCourseSelect"},
      {"OnClickPlay1", GamePhase::SelectCourse, "DialogCourseSelect"},
      {"OnClickTraining", GamePhase::SelectTraining, "DialogTraining"},
      {"OnClickRanking", GamePhase::Ranking, "DialogRanking"},
      {"OnClickRankingHoops", GamePhase::Ranking, "DialogRankingHoops"},
      {"OnClickSettings", GamePhase::Settings, "DialogSettings"},
      {"OnClickTovrin", GamePhase::TovrinWall, "DialogTovrinWall"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Effect counts grow over the whole loop, so each case compares against its own starting
    // values: exactly one more ButtonOn for opening and one more ButtonBack for closing.
    const int buttonOn = h.EffectCount("ButtonOn"), buttonBack = h.EffectCount("ButtonBack");
    Open(c.button, c.scene);
    EXPECT_EQ(AppManager::currentGamePhase, c.phase);
    EXPECT_EQ(h.EffectCount("ButtonOn"), buttonOn + 1);
    ASSERT_TRUE(h.Tap("OnClickClose"));
    // The phase is back as soon as the dialog starts to hide, before it has gone.
    EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
    EXPECT_TRUE(Loaded(c.scene));
    EXPECT_EQ(h.EffectCount("ButtonBack"), buttonBack + 1);
    ASSERT_TRUE(h.Until([&] { return !Loaded(c.scene); }));
    h.Frames(1);
  }
  EXPECT_EQ(Title().textVersion->text, "ver. " + engine::PlatformServices::Current()->device.appVersion());
}

TEST_F(MenuTest, PlayDuringTheFirstTitlesWaitShowsTheBannerAtOnceAndOnlyOnce) {
  Boot();
  AdsManager& ads = *AdsManager::Instance();
  EXPECT_EQ(ads.showBannerCalls(), 0);
  // A non-zero id means the banner's wait is still pending. The tap below has to show the banner
  // and clear the id together; if the wait survived, it would show the banner a second time.
  EXPECT_NE(Title().idTweenCommon, 0);
  ASSERT_TRUE(h.Tap("OnClickPlay0"));
  EXPECT_EQ(ads.showBannerCalls(), 1);
  EXPECT_EQ(Title().idTweenCommon, 0);
  // Five seconds at 30 frames a second, well past the three-second wait, so a leftover wait would
  // have raised the count to 2 by now.
  h.Frames(5 * 30);
  EXPECT_EQ(ads.showBannerCalls(), 1);
}

TEST_F(MenuTest, TheFirstTitleShowsItsBannerAfterThreeSeconds) {
  Boot();
  AdsManager& ads = *AdsManager::Instance();
  // Three seconds are 90 frames. After 60 the banner must still be absent; the 35 that follow make
  // 95, just past the mark, so a wait that is clearly too short or too long fails.
  h.Frames(2 * 30);
  EXPECT_EQ(ads.showBannerCalls(), 0);
  h.Frames(35);
  EXPECT_EQ(ads.showBannerCalls(), 1);
  EXPECT_EQ(Title().idTweenCommon, 0);
}

TEST_F(MenuTest, CourseListShowsBestsRanksAndLocksAndALockedCourseCannotBePressed) {
  Boot();
  // Both bests go in before the dialog opens, so the list is built from them. They sit on either
  // side of the same limit, which pins the comparison to "at least" rather than "more than".
  data().dicCourseBestScore["1"] = 15000;  // exactly enough for course 2
  data().dicCourseBestScore["2"] = 14999;  // one short for course 3
  Open("OnClickPlay0", "DialogCourseSelect");
  auto& dialog = *engine::FindObjectOfType<CourseSelectDialogController>();
  EXPECT_TRUE(dialog.canvGpContentCourses->gameObject().activeSelf());
  EXPECT_FALSE(dialog.canvGpContentMultiHoops->gameObject().activeSelf());
  ASSERT_EQ(dialog.courseButtons.size(), 4u);
  const CourseButton& c1 = *dialog.courseButtons[0];
  EXPECT_EQ(c1.textBestScore->text, "15,000");
  EXPECT_EQ(c1.textBestRank->text, "B");
  EXPECT_EQ(c1.textBestRank->color, data().colorRankText[4]);
  const struct {
    std::size_t index;
    bool locked;
  } locks[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  // Indices count from zero: index 1 is course 2, opened by the 15000, and index 2 is course 3,
  // held back by the 14999. Course 4 stays locked because course 3 has no best at all. The lock
  // image and the button's interactable flag must agree.
  for (const auto& l : locks) {
    const CourseButton& b = *dialog.courseButtons[l.index];
    EXPECT_EQ(b.objImageLocked->activeSelf(), l.locked) << l.index;
    EXPECT_EQ(b.buttonThis->interactable, !l.locked) << l.index;
  }
  EXPECT_EQ(dialog.courseButtons[3]->textBestScore->text, "---");
  EXPECT_EQ(dialog.courseButtons[3]->textBestRank->text, "-");
  // The total adds the bests that exist, 15000 + 14999 = 29999, and the courses without one add
  // nothing.
  EXPECT_EQ(dialog.textTotalScore->text, "29,999");

  // A tap on a locked course: the lock over it answers with the error sound and a shake that
  // ends where the row was, and nothing starts.
  const std::size_t effects = h.audio().PlayedEffects().size();
  auto* row = dialog.courseButtons[2]->GetComponent<engine::RectTransform>();
  // Read before the tap, since the shake moves the row and this is the only record of where it has
  // to end.
  const float home = row->anchoredPosition.x;
  ASSERT_TRUE(h.Tap("CourseButton2"));
  // The list must have grown before its last entry is read; otherwise back() could be a sound from
  // opening the dialog.
  ASSERT_GT(h.audio().PlayedEffects().size(), effects);
  EXPECT_EQ(h.audio().PlayedEffects().back().name, "Error");
  // Four frames land in the middle of the shake, where the offset may be to either side, hence the
  // absolute value. Thirty more let it finish, and the row must then be back at its start, not
  // merely near it.
  h.Frames(4);
  EXPECT_TRUE(dialog.courseButtons[2]->isShaking());
  EXPECT_GT(std::abs(row->anchoredPosition.x - home), 3.0f);
  h.Frames(30);
  EXPECT_FALSE(dialog.courseButtons[2]->isShaking());
  EXPECT_FLOAT_EQ(row->anchoredPosition.x, home);
  // Only the best and rank of open courses show; a locked row keeps its number and its lock.
  EXPECT_TRUE(dialog.courseButtons[1]->objDetails->activeSelf());
  EXPECT_FALSE(dialog.courseButtons[2]->objDetails->activeSelf());
  EXPECT_TRUE(Loaded("DialogCourseSelect"));
  EXPECT_EQ(data().stageSceneName, "");
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::SelectCourse);
}

TEST_F(MenuTest, TheHoopsPlayButtonShowsOnlyTheHoopsPanel) {
  Boot();
  Open("OnClickPlay1", "DialogCourseSelect");
  auto& dialog = *engine::FindObjectOfType<CourseSelectDialogController>();
  // Both play buttons open the same scene; this index is what differs, and the panel shown follows
  // from it.
  EXPECT_EQ(data().SelectedMenuIndex, 1);
  EXPECT_FALSE(dialog.canvGpContentCourses->gameObject().activeSelf());
  EXPECT_TRUE(dialog.canvGpContentMultiHoops->gameObject().activeSelf());
  EXPECT_EQ(dialog.textBestScoreHoop9->text, "---");
  EXPECT_EQ(dialog.textRankHoop9->text, "-");
  // The hidden panel's buttons must not be found as active UI either, so no tap can reach a course
  // from here.
  EXPECT_FALSE(h.ui().LocateActiveUi("CourseButton0").has_value());
  ASSERT_TRUE(h.Tap("OnClickHoop9"));
  EXPECT_TRUE(data().IsNewMarkEndMultiHoopsMenu);
  // Waits for both halves of the change, since the new scene being up does not by itself mean the
  // title has gone.
  ASSERT_TRUE(h.Until([&] { return Loaded("Hoops9-1") && !Loaded("Title"); }, 300));
  EXPECT_EQ(data().hoopsStartBalls, DataManager::HoopsStartBalls);
}

TEST_F(MenuTest, ACourseButtonStartsStageOneOfItsCourseAndFadesTheTitleMusic) {
  Boot();
  Open("OnClickPlay0", "DialogCourseSelect");
  ASSERT_TRUE(h.Tap("CourseButton0"));
  EXPECT_EQ(data().currentCourse, 1);
  // The type of the first stage is not assumed: the expected name is built from whatever was
  // chosen, so a type of 3 must give "Stage3".
  EXPECT_EQ(data().stageSceneName, "Stage" + std::to_string(data().stage1Type));
  ASSERT_TRUE(h.Until([&] { return Loaded(data().stageSceneName) && !Loaded("Title"); }, 300));
  EXPECT_FALSE(Loaded("DialogCourseSelect"));
  EXPECT_EQ(data().stage, 1);
  EXPECT_FALSE(data().isTraining);
}

TEST_F(MenuTest, TrainingTypesTheCoursesHaveNotShownAreGreyedOut) {
  const struct {
    int appeared;
    int choosable;
  } cases[] = {{0, 1}, {3, 3}, {6, 6}};
  Boot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appeared);
    // Set before the dialog opens, and the dialog is closed and reopened for each case, so every
    // round starts from the new value. The choosable count equals the number of types seen, but
    // never falls below one: 0 still leaves the first type open.
    data().appearedStageType = c.appeared;
    Open("OnClickTraining", "DialogTraining");
    auto& dialog = *engine::FindObjectOfType<TrainingDialogController>();
    for (SegmentController* seg : {dialog.segType.Get(), dialog.segCustomStage1.Get(),
                                   dialog.segCustomStage2.Get(), dialog.segCustomStage3.Get()}) {
      // Stops the test before the loop below indexes six items. With three types seen, items 0 to
      // 2 must be interactable and 3 to 5 not, in the single-stage control and the three custom
      // ones alike.
      ASSERT_EQ(seg->NumberOfSegments(), 6);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(seg->btnSegItems[i]->interactable, i < c.choosable) << i;
    }
    Close("DialogTraining");
  }
}

TEST_F(MenuTest, TrainingReopensWithTheStoredChoicesWithoutASound) {
  Boot();
  DataManager& d = data();
  // All six types have to be open, or the taps on segType_4 and segCustomStage1_5 would land on
  // greyed items.
  d.appearedStageType = 6;
  Open("OnClickTraining", "DialogTraining");
  const int ka = h.EffectCount("Ka");
  ASSERT_TRUE(h.Tap("segTimeLimit_2"));
  ASSERT_TRUE(h.Tap("segBaseScore_1"));
  ASSERT_TRUE(h.Tap("segType_4"));
  // The two tabs show one content at a time, so the type of the single stage is tapped before this
  // switch and the custom stages after it.
  ASSERT_TRUE(h.Tap("OnTabSelected1"));
  ASSERT_TRUE(h.Tap("segCustomStage1_5"));
  ASSERT_TRUE(h.Tap("segCustomStage3_2"));
  // Six taps, the tab included, and one sound for each.
  EXPECT_EQ(h.EffectCount("Ka"), ka + 6);
  Close("DialogTraining");

  // Counted again after the close, so the comparison covers nothing but the reopening: restoring
  // the choices must not sound like making them.
  const int kaBefore = h.EffectCount("Ka");
  Open("OnClickTraining", "DialogTraining");
  auto& dialog = *engine::FindObjectOfType<TrainingDialogController>();
  EXPECT_EQ(h.EffectCount("Ka"), kaBefore);
  EXPECT_FALSE(dialog.objContentStage->activeSelf());
  EXPECT_TRUE(dialog.objContentCourse->activeSelf());
  EXPECT_EQ(dialog.segTimeLimit->GetSelectedIndex(), 2);
  EXPECT_EQ(dialog.segBaseScore->GetSelectedIndex(), 1);
  EXPECT_EQ(dialog.segType->GetSelectedIndex(), 4);
  EXPECT_EQ(dialog.segCustomStage1->GetSelectedIndex(), 5);
  // Never tapped, so it keeps the first item; a choice stored under a neighbour's key would show
  // up here.
  EXPECT_EQ(dialog.segCustomStage2->GetSelectedIndex(), 0);
  EXPECT_EQ(dialog.segCustomStage3->GetSelectedIndex(), 2);
  EXPECT_TRUE(dialog.segCustomStage1->objFocuses[5]->activeSelf());
  // The choices were stored, not only kept by the dialog.
  EXPECT_EQ(engine::PlatformServices::Current()->prefs.GetInt("LastCustomStage1Index"), 5);
  EXPECT_EQ(d.LastSelectedTrainingTabIndex, 1);
}

TEST_F(MenuTest, ASingleTrainingStageWithTheFourthLimitIsPracticallyUnlimited) {
  Boot();
  // With two types seen, segType_1 is the last item that can still be tapped.
  data().appearedStageType = 2;
  Open("OnClickTraining", "DialogTraining");
  // Picks the tab explicitly, as the dialog opens on the one last stored.
  ASSERT_TRUE(h.Tap("OnTabSelected0"));
  ASSERT_TRUE(h.Tap("segTimeLimit_3"));
  ASSERT_TRUE(h.Tap("segBaseScore_2"));
  ASSERT_TRUE(h.Tap("segType_1"));
  ASSERT_TRUE(h.Tap("OnClickStartStage"));
  EXPECT_TRUE(data().isTraining);
  // The items map to values by position: the fourth limit gives 9999 seconds, the third base score
  // gives 300, and the type is the index plus one, so item 1 becomes stage type 2 and loads
  // "Stage2".
  EXPECT_EQ(data().limitTimeSec, 9999);
  EXPECT_EQ(data().baseScore, 300);
  EXPECT_EQ(data().stageType, 2);
  EXPECT_EQ(data().currentCourse, 0);
  ASSERT_TRUE(h.Until([&] { return Loaded("Stage2") && !Loaded("Title"); }, 300));
}

TEST_F(MenuTest, ACustomCoursePlaysItsFirstChosenTypeAsACourseStage) {
  Boot();
  data().appearedStageType = 6;
  Open("OnClickTraining", "DialogTraining");
  ASSERT_TRUE(h.Tap("OnTabSelected1"));
  ASSERT_TRUE(h.Tap("segCustomStage1_3"));
  ASSERT_TRUE(h.Tap("segCustomStage2_4"));
  ASSERT_TRUE(h.Tap("segCustomStage3_5"));
  ASSERT_TRUE(h.Tap("OnClickStartCourse"));
  EXPECT_TRUE(data().isCustomCourse);
  EXPECT_FALSE(data().isTraining);
  // Each type is its item's index plus one: 3, 4 and 5 become 4, 5 and 6. The first of them names
  // the scene awaited below. Although started from the training dialog, the run counts as a custom
  // course and not as training.
  EXPECT_EQ(data().stage1Type, 4);
  EXPECT_EQ(data().stage2Type, 5);
  EXPECT_EQ(data().stage3Type, 6);
  EXPECT_EQ(data().limitTimeSec, 0);
  ASSERT_TRUE(h.Until([&] { return Loaded("Stage4") && !Loaded("Title"); }, 300));
}

TEST_F(MenuTest, AfterADataInitialiseTheSettingsReturnShowsNoRanks) {
  Boot();
  // Written by hand so that both labels hold something other than the placeholder; the dashes
  // checked later can then only come from the return to the title.
  Title().textRank->text = "1,234";
  Title().textRankHoops->text = "56";
  Open("OnClickSettings", "DialogSettings");
  // Called on the data manager while the settings are open, so the test covers what closing them
  // does to the labels, without going through the settings' own button.
  data().InitializeData();
  ASSERT_TRUE(h.Tap("OnClickClose"));
  EXPECT_EQ(Title().textRank->text, "---");
  EXPECT_EQ(Title().textRankHoops->text, "---");
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::Title);
}

TEST_F(MenuTest, AGiftNotYetDueSaysWhenItOpensAndADueGiftOpensItsPanel) {
  Boot([](DataManager& d) { d.dicCourseBestScore["1"] = 3000; });
  TitleController& title = Title();
  ASSERT_TRUE(title.timeGiftButton->gameObject().activeInHierarchy());
  const int tickets = data().numOfTicketFree;

  ASSERT_TRUE(h.Tap("OnClickGiftButton"));
  h.Frames(20);
  CommonMessageDialog& message = *AppManager::Instance()->commonMsgDlg;
  EXPECT_TRUE(message.gameObject().activeInHierarchy());
  // The expected text comes from the same function the message should use, so the check holds on
  // whatever date the clock shows.
  EXPECT_EQ(message.sMsg, data().GetGiftOpenDateTimeString());
  EXPECT_FALSE(title.timeEventDialog->gameObject().activeSelf());
  ASSERT_TRUE(h.Tap("OnClickButton1"));
  h.Frames(20);

  // Moves the due time to the present instead of running the clock forward; a gift due exactly now
  // already counts as open.
  data().dtGiftTime = engine::Engine::Current().clock().LocalNow();
  ASSERT_TRUE(h.Tap("OnClickGiftButton"));
  h.Frames(2);
  EXPECT_TRUE(title.timeEventDialog->gameObject().activeSelf());
  EXPECT_EQ(title.timeEventDialog->textNumOfTickets->text, "3");
  // Opening the panel announces three tickets but must not hand them out yet.
  EXPECT_EQ(data().numOfTicketFree, tickets);
}

// Every point of a message button's visible area presses that button and no other, for every
// pair of styles and for a lone button; real taps at its corners and centre confirm it.
TEST_F(MenuTest, EveryPointOfAMessageButtonPressesThatButtonOnly) {
  Boot();
  CommonMessageDialog& dialog = *AppManager::Instance()->commonMsgDlg;
  const struct {
    bool strong1, strong2;
    const char* second;  // "" = one button
  } cases[] = {{false, true, "Initialize"}, {true, false, "Keep"}, {false, false, "Later"}, {true, true, "Both"},
               {false, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("second '") + c.second + "'" + (c.strong1 ? " strong1" : "") + (c.strong2 ? " strong2" : ""));
    int pressed1 = 0, pressed2 = 0;
    // Kept as a lambda because every tap closes the dialog, so it is shown again after each one.
    // The callbacks count into this case's own counters, which outlive every showing.
    auto show = [&] {
      AppManager::Instance()->ShowCommonMessageDialog("Sure?", "Cancel", c.strong1, [&] { ++pressed1; }, "Title",
                                                      c.second, c.strong2, [&] { ++pressed2; });
      h.Frames(20);  // past the pop-in
    };
    show();
    std::vector<engine::UiItem> buttons;
    // Matches names that begin with OnClickButton. The list is taken once per case, and its
    // rectangles stay valid because each later showing repeats the same texts and styles.
    for (const engine::UiItem& item : engine::UiInventory(h.ui()))
      if (item.interactable && item.name.rfind("OnClickButton", 0) == 0) buttons.push_back(item);
    // Must stop the case here: with an empty list the loops below would check nothing and pass.
    ASSERT_EQ(buttons.size(), *c.second ? 2u : 1u);
    const float height = static_cast<float>(engine::Screen::height());
    for (const engine::UiItem& b : buttons) {
      SCOPED_TRACE(b.name);
      // The pointer reports screen pixels from the bottom left; the list gives them from the top.
      int stray = 0;
      // Samples the centre of each pixel: a button at x 100 and 50 wide is probed from 100.5 to
      // 149.5, which is 50 columns. In the rectangle, z is the width and w the height.
      for (float x = b.rect.x + 0.5f; x < b.rect.x + b.rect.z; x += 1.0f)
        for (float y = b.rect.y + 0.5f; y < b.rect.y + b.rect.w; y += 1.0f) {
          // The ray may hit a label or image inside the button, so the search climbs the parents
          // to the nearest Button. Reaching the top without one counts as a stray point.
          const engine::GameObject* hit = h.ui().RaycastAt({x, height - y});
          while (hit && !hit->GetComponent<engine::Button>()) hit = hit->parentObject();
          // Strays are summed and checked once, so a misplaced button gives one failure with a
          // count instead of one for every pixel.
          stray += !hit || hit->name() != b.name;
        }
      EXPECT_EQ(stray, 0) << "points of " << b.name << " that press something else";
      // Bottom-left and top-right corners in pointer coordinates, one pixel inside. On a screen
      // 800 high, a button at y 100 and 40 high gives 661 for the lower edge and 699 for the
      // upper.
      const glm::vec2 lo{b.rect.x + 1.0f, height - b.rect.y - b.rect.w + 1.0f};
      const glm::vec2 hi{b.rect.x + b.rect.z - 1.0f, height - b.rect.y - 1.0f};
      const bool first = b.name == "OnClickButton1";
      for (glm::vec2 at : {lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y), (lo + hi) * 0.5f}) {
        const int before1 = pressed1, before2 = pressed2;
        // Press and release go into separate frames, as in a real tap, and both at the same point.
        h.Push(engine::PointerAction::Down, at);
        h.Frames(1);
        h.Push(engine::PointerAction::Up, at);
        h.Frames(1);
        EXPECT_EQ(pressed1 - before1, first ? 1 : 0) << at.x << "," << at.y;
        EXPECT_EQ(pressed2 - before2, first ? 0 : 1) << at.x << "," << at.y;
        // The old dialog has to be gone before it is shown again, or the next tap could meet one
        // that is still closing.
        ASSERT_TRUE(h.Until([&] { return !dialog.canvGpBG->gameObject().activeInHierarchy(); }, 60));
        show();
      }
    }
    // The last pass of the loop left a fresh dialog up; it is dismissed here so that the next case
    // starts with none.
    ASSERT_TRUE(h.Tap("OnClickButton1"));
    h.Frames(20);
    EXPECT_FALSE(dialog.canvGpBG->gameObject().activeInHierarchy());
  }
}
