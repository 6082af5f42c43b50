// The settings dialog over the real title, against the real server.
#include <functional>
#include <sstream>

#include "DialogHarness.h"
#include "My/Script/Controller/SettingDialogController.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/UIParts/CollapseWhileHidden.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"

namespace {

// Fixture that opens the settings dialog over the running title and leaves it open for each test.
// Tests act on it by tapping UI objects by name or setting its widgets, step frames so that input
// and layout take effect, then read the result back from the controller, DataManager and the sound
// record. Sounds and web requests are judged against counts taken beforehand, so a baseline has to
// be read before the action it measures.
class SettingsDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A failed ASSERT inside the base SetUp only returns from that function, so without this check
    // the lines below would run on a half-built game.
    if (HasFatalFailure()) return;
    // Taken before the dialog opens, so a sound made by the opening itself also shows up in
    // EffectsSince.
    effectsBefore = game->audio().PlayedEffects().size();
    ASSERT_TRUE(OpenDialog("DialogSettings"));
    ASSERT_TRUE(dialog());
  }
  SettingDialogController* dialog() const { return engine::FindObjectOfType<SettingDialogController>(); }
  engine::PrefsStore& prefs() { return engine::PlatformServices::Current()->prefs; }
  int requests() const { return AppManager::Instance()->WebRequest()->requestCount(); }
  // Waits for the gift question the dialog asks at its opening.
  void WaitForGiftAnswer() {
    // The entry area turning active is the sign of a gift. The result of the wait is dropped, so
    // callers assert the area themselves.
    UntilAnswered([this] { return dialog()->objCodeEntryArea->activeSelf(); });
  }
  void EditName(const std::string& typed) {
    ASSERT_TRUE(game->Tap("OnClickYourNameForEdit"));
    ASSERT_TRUE(dialog()->isEditingName());
    TypeAndEnter(typed);
    ASSERT_FALSE(dialog()->isEditingName());
  }
  std::string StoredName() { return DataManager::Instance()->GetPlayerName(); }

  std::size_t effectsBefore = 0;
};

TEST_F(SettingsDialog, OpeningShowsStoredValuesPlaysNothingAndStoresNothing) {
  // Joins the stored keys, so comparing two results reveals a key added or removed.
  auto entries = [this] {
    std::ostringstream s;
    for (const auto& e : prefs().Entries()) s << e.key << ";";
    return s.str();
  };
  const std::string before = entries();
  game->Frames(10);
  EXPECT_TRUE(EffectsSince(effectsBefore).empty());
  EXPECT_EQ(entries(), before);
  SettingDialogController& d = *dialog();
  EXPECT_FLOAT_EQ(d.settingSliderSE->GetValue(), 0.7f);
  EXPECT_FLOAT_EQ(d.settingSliderBGM->GetValue(), 0.5f);
  EXPECT_FALSE(d.objCodeEntryArea->activeSelf());  // no gift waits
  EXPECT_FALSE(d.objHelpContents->activeSelf());
  // While no name is stored, the dialog shows a placeholder derived from the user id.
  EXPECT_EQ(d.textPlayerName->text, DataManager::DummyUserName(UserId()));
}

TEST_F(SettingsDialog, SlidersApplyAtOnceAndSwitchesStoreWithTheirSound) {
  SettingDialogController& d = *dialog();
  // No frame is stepped between setting a slider and checking it: the change has to reach
  // SoundManager and DataManager within the call.
  d.settingSliderSE->slider->SetValue(0.25f);
  EXPECT_FLOAT_EQ(SoundManager::Instance()->VolumeSE(), 0.25f);
  EXPECT_FLOAT_EQ(DataManager::Instance()->SEVolume, 0.25f);
  d.settingSliderBGM->slider->SetValue(0.0f);
  EXPECT_FLOAT_EQ(DataManager::Instance()->BGMVolume, 0.0f);

  ASSERT_TRUE(game->Tap("SwitchTuto"));
  EXPECT_FALSE(DataManager::Instance()->TutoSwitchOnOff);
  ASSERT_TRUE(game->Tap("SettingRewardedAds"));
  EXPECT_FALSE(DataManager::Instance()->AdsRewardOn);
  // The list covers everything since before the opening, so it also proves that moving the sliders
  // made no effect sound.
  EXPECT_EQ(EffectsSince(effectsBefore), (std::vector<std::string>{"Ka", "Ka"}));

  int changes = 0;
  DataManager::Instance()->CallWallMatChange = [&changes] { ++changes; };
  ASSERT_TRUE(game->Tap("OnSelectWallMaterial_2"));
  EXPECT_EQ(DataManager::Instance()->WallMaterialFlag, 2);
  EXPECT_EQ(changes, 1);
}

TEST_F(SettingsDialog, HelpPagesReplaceTheSettingsPageAndComeBack) {
  // With no gift waiting the settings page ends above the gift-code row; the help pages get the
  // panel's whole height.
  auto* fit = engine::FindObjectOfType<CollapseWhileHidden>();
  ASSERT_NE(fit, nullptr);
  // The panel is resized during a frame, so one is stepped before each reading of its height.
  game->Frames(1);
  EXPECT_TRUE(fit->collapsed());
  const float settingsHeight = fit->panel->sizeDelta.y;
  ASSERT_TRUE(game->Tap("OnClickHelp"));
  EXPECT_TRUE(dialog()->objHelpContents->activeSelf());
  EXPECT_FALSE(dialog()->objSettingDialog->activeSelf());
  game->Frames(1);
  // `room` is the height given up while collapsed, so leaving the settings page adds exactly that
  // much and returning takes it away again.
  EXPECT_FLOAT_EQ(fit->panel->sizeDelta.y, settingsHeight + fit->room);
  ASSERT_TRUE(game->Tap("OnClickHelpNext"));
  ASSERT_TRUE(game->Tap("OnClickHelpClose"));
  EXPECT_FALSE(dialog()->objHelpContents->activeSelf());
  EXPECT_TRUE(dialog()->objSettingDialog->activeSelf());
  game->Frames(1);
  EXPECT_FLOAT_EQ(fit->panel->sizeDelta.y, settingsHeight);
  EXPECT_EQ(EffectsSince(effectsBefore), (std::vector<std::string>{"ButtonOn", "ButtonTi", "ButtonBack"}));
}

TEST_F(SettingsDialog, NamesAreCutTo16UnitsStoredAsTheServerAnswersAndBlankClears) {
  // Lengths count in UTF-16 units. Twenty letters keep the first 16. "A" with nine balls is 1 + 18
  // = 19 units; seven balls make 15 and an eighth would make 17, so seven stay. Spaces around a
  // name are kept, yet a name of nothing but spaces is stored as empty.
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      // One unit left for a two-unit character: it goes whole.
      {"A\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80"
       "\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80",
       "A\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80\xF0\x9F\x8F\x80"
       "\xF0\x9F\x8F\x80"},
      {"  Mika  ", "  Mika  "},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The entry starts from the shown name; clear it the way a player would.
    ASSERT_TRUE(game->Tap("OnClickYourNameForEdit"));
    // Each round starts from the name the previous one left. Twenty presses outnumber the 16 units
    // such a name can hold.
    for (int i = 0; i < 20; ++i) game->engine().input().PushBackspace();
    game->Frames(1);
    // Counted once editing is open, so the difference below belongs to committing the name alone.
    const int sent = requests();
    TypeAndEnter(c.typed);
    EXPECT_EQ(requests(), sent + 1);
    // The stored name follows the server's answer, hence the wait. Neighbouring cases store
    // different names, so the previous round's name cannot satisfy it early.
    ASSERT_TRUE(UntilAnswered([&] { return StoredName() == c.stored; })) << StoredName();
    EXPECT_EQ(dialog()->textPlayerName->text,
              c.stored.empty() ? DataManager::DummyUserName(UserId()) : c.stored);
    // After a commit this field holds a single space, unlike the gift-code field, which is reset
    // to an empty string.
    EXPECT_EQ(dialog()->inputFieldYourName->text(), " ");
    EXPECT_TRUE(dialog()->btnPlayerName->interactable);
  }
}

TEST_F(SettingsDialog, LeavingTheNameUnchangedSendsNothing) {
  const int sent = requests();
  ASSERT_TRUE(game->Tap("OnClickYourNameForEdit"));
  // Enter with nothing typed commits the name as it was shown, which must end the editing without
  // a request.
  game->engine().input().PushEnter();
  game->Frames(3);
  EXPECT_EQ(requests(), sent);
  EXPECT_EQ(dialog()->textPlayerName->text, DataManager::DummyUserName(UserId()));
  EXPECT_TRUE(dialog()->textPlayerName->gameObject().activeSelf());
  EXPECT_FALSE(dialog()->objPlayerNameNote->activeSelf());
}

// Both rules are static functions, so they are checked without starting the game.
TEST(SettingsNameRules, CutKeepsWholeCharactersAndTrimTakesEveryKindOfSpace) {
  const std::string ball = "\xF0\x9F\x8F\x80";  // two UTF-16 units
  EXPECT_EQ(SettingDialogController::CutToUtf16Units("abc", 16), "abc");
  // 15 + 2 units is one too many, so the whole ball goes and 15 units remain; half a surrogate
  // pair would not be a valid character.
  EXPECT_EQ(SettingDialogController::CutToUtf16Units(std::string(15, 'a') + ball, 16), std::string(15, 'a'));
  // 14 + 2 fills the 16 units exactly, so the ball stays and only the "b" is cut.
  EXPECT_EQ(SettingDialogController::CutToUtf16Units(std::string(14, 'a') + ball + "b", 16),
            std::string(14, 'a') + ball);
  // Besides ASCII blanks this covers the ideographic space (E3 80 80) and the no-break space (C2
  // A0). The space inside the name stays.
  EXPECT_EQ(SettingDialogController::TrimWhiteSpace(" \t\xE3\x80\x80name x\xC2\xA0 "), "name x");
  EXPECT_EQ(SettingDialogController::TrimWhiteSpace("\xE3\x80\x80 "), "");
}

// ---- Gift codes against the real server ----

class GiftCode : public SettingsDialog {
 protected:
  // Starts from DialogTest rather than SettingsDialog, because the gift must be on the server
  // before the dialog opens and asks for it.
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    AddGift("HOOP-5", 5);
    ASSERT_TRUE(OpenDialog("DialogSettings"));
    WaitForGiftAnswer();
    ASSERT_TRUE(dialog()->objCodeEntryArea->activeSelf());
    tickets = DataManager::Instance()->numOfTicketFree;
  }
  void EnterCode(const std::string& typed) {
    ASSERT_TRUE(game->Tap("OnClickCodeEntryForEdit"));
    ASSERT_FALSE(dialog()->textCodeEntry->gameObject().activeSelf());
    TypeAndEnter(typed);
  }
  void ExpectEntryReset() {
    EXPECT_TRUE(dialog()->btnCodeEntry->interactable);
    EXPECT_TRUE(dialog()->textCodeEntry->gameObject().activeSelf());
    EXPECT_EQ(dialog()->inputFieldCodeEntry->text(), "");
  }
  int tickets = 0;
  RefusedPort refused;
};

TEST_F(GiftCode, TheOfferedCodeWithOrWithoutSpacesGrantsItsTicketsOnce) {
  // Each round uses up the gift, so the end of the loop adds another and reopens the dialog for
  // the next.
  for (const std::string typed : {"HOOP-5", "  HOOP-5 "}) {
    SCOPED_TRACE(typed);
    game->Frames(1);
    EXPECT_FALSE(engine::FindObjectOfType<CollapseWhileHidden>()->collapsed());  // the row is there
    EnterCode(typed);
    ASSERT_TRUE(UntilAnswered([&] { return !MessageShown().empty(); }));
    EXPECT_EQ(MessageShown(), "Obtained 5 tickets!");
    EXPECT_EQ(DataManager::Instance()->numOfTicketFree, tickets + 5);
    EXPECT_FALSE(dialog()->objCodeEntryArea->activeSelf());
    ExpectEntryReset();
    // The gift is taken: the next opening offers nothing.
    ASSERT_TRUE(TapMessageButton("OnClickButton1"));
    ASSERT_TRUE(game->Tap("OnClickClose"));
    // Closing takes some frames. The old dialog must be gone before the next opens, or dialog()
    // could find the wrong one.
    ASSERT_TRUE(game->Until([&] { return !DialogLoaded("DialogSettings"); }, 120));
    AddGift("HOOP-5", 5);
    // The baseline moves with each grant: from t tickets, the first round ends at t + 5 and the
    // second at t + 10.
    tickets = DataManager::Instance()->numOfTicketFree;
    ASSERT_TRUE(OpenDialog("DialogSettings"));
    WaitForGiftAnswer();
  }
}

TEST_F(GiftCode, AWrongCodeIsRefusedAndAnEmptyOneJustClosesTheEntry) {
  EnterCode("HOOP-6");
  // Read without waiting for an answer, unlike the matching code, whose result comes from the
  // server.
  EXPECT_EQ(MessageShown(), "Incorrect Code");
  ASSERT_TRUE(TapMessageButton("OnClickButton1"));
  ExpectEntryReset();
  EXPECT_TRUE(dialog()->objCodeEntryArea->activeSelf());
  // The offer survives a wrong code, so the player can try again in the same dialog.
  EXPECT_EQ(dialog()->giftCode, "HOOP-5");

  const int sent = requests();
  // Spaces are trimmed first, so this counts as empty: no message and no request.
  EnterCode("   ");
  EXPECT_EQ(MessageShown(), "");
  ExpectEntryReset();
  EXPECT_EQ(requests(), sent);
  EXPECT_EQ(DataManager::Instance()->numOfTicketFree, tickets);
}

// Both cases run in one open dialog, and the second relies on the offer outliving the first
// failure. Their order matters: the changed server URL is not put back, so the unreachable case
// has to come last.
TEST_F(GiftCode, AFailedConfirmationGrantsNothingAndKeepsTheOfferForAnotherTry) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
  } cases[] = {
      // Taken meanwhile on another device: the server refuses.
      {"refused", [this] { db->storage().TakeGift(UserId(), 0); }},
      // No answer at all: nothing listens where the game sends.
      {"unreachable", [this] { DataManager::Instance()->AppSVURL = refused.Url("/ap/brondel/api/"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    EnterCode("HOOP-5");
    ASSERT_TRUE(UntilAnswered([&] { return !MessageShown().empty(); }));
    EXPECT_EQ(MessageShown(), "Server Error");
    EXPECT_EQ(DataManager::Instance()->numOfTicketFree, tickets);
    EXPECT_TRUE(dialog()->objCodeEntryArea->activeSelf());
    ExpectEntryReset();
    ASSERT_TRUE(TapMessageButton("OnClickButton1"));
  }
}

// ---- Data initialise ----

TEST_F(SettingsDialog, CancellingTheInitialiseChangesNothing) {
  DataManager& data = *DataManager::Instance();
  data.dicCourseBestScore["1"] = 12345;
  ASSERT_TRUE(game->Tap("OnClickDataInitialize"));
  game->Frames(2);
  EXPECT_EQ(AppManager::Instance()->commonMsgDlg->textTitle->text, "Confirmation");
  // Button 1 cancels the question; button 2, used in the next test, confirms it.
  ASSERT_TRUE(TapMessageButton("OnClickButton1"));
  EXPECT_EQ(data.dicCourseBestScore["1"], 12345);
  EXPECT_TRUE(DialogLoaded("DialogSettings"));
  EXPECT_EQ(EffectsSince(effectsBefore), (std::vector<std::string>{"ButtonOn", "ButtonBack"}));
}

TEST_F(SettingsDialog, ConfirmingTheInitialiseResetsRecordsClosesAndTheTitleShowsNoRank) {
  DataManager& data = *DataManager::Instance();
  // Moved away from the default of 0.7 so that the reset can be seen.
  data.SetAndSaveSEVolume(0.1f);
  data.SetCourseBestScore(12345);
  const int tickets = data.numOfTicketFree;
  ASSERT_TRUE(game->Tap("OnClickDataInitialize"));
  // Counted with the question already open, so only the requests caused by confirming are
  // included.
  const int sent = requests();
  ASSERT_TRUE(TapMessageButton("OnClickButton2"));
  EXPECT_EQ(requests(), sent + 2);  // the name cleared and the ranks deleted on the server
  // -1 means that the course has no best score.
  EXPECT_EQ(data.GetCourseBestScore(1), -1);
  EXPECT_FLOAT_EQ(data.SEVolume, 0.7f);
  // Free tickets are not part of the reset and must survive it.
  EXPECT_EQ(data.numOfTicketFree, tickets);
  // Confirming closes the settings without a tap on close; the title's rank texts are read only
  // after that.
  ASSERT_TRUE(game->Until([&] { return !DialogLoaded("DialogSettings"); }, 120));
  const auto* title = engine::FindObjectOfType<TitleController>();
  EXPECT_EQ(title->textRank->text, "---");
  EXPECT_EQ(title->textRankHoops->text, "---");
  const auto effects = EffectsSince(effectsBefore);
  EXPECT_EQ(effects.back(), "GoalIn");
}

}  // namespace
