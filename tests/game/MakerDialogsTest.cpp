// The cannot-play and maker dialogs over the real title.
#include "DialogHarness.h"
#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/CannotPlayDialogController.h"
#include "My/Script/Controller/TovrinWallDialogController.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/ConsentManager.h"

namespace {

// Opens the dialog over the title before each test, with the phase callback that a close has to
// run. The tests then tap its buttons and compare the sounds, opened links and ad gate with the
// state from before the tap.
class CannotPlay : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function. Without this check the
    // code would go on and use a title that may not exist.
    if (HasFatalFailure()) return;
    // Copied, changed and set back, so all the other settings keep their values.
    BuildSettings s = BuildSettings::Current();
    s.URLNonPersonalizedAds = "https://maker.invalid/privacypolicy/policynpaen.html";
    BuildSettings::Set(s);
    // LoadDialogScene is called directly here, so the test sets the phase itself. The callback
    // below puts it back to Title, and Closed() relies on that.
    AppManager::currentGamePhase = GamePhase::CannotPlay;
    engine::FindObjectOfType<TitleController>()->LoadDialogScene(
        "CannotPlay", nullptr, [] { AppManager::currentGamePhase = GamePhase::Title; }, nullptr);
    ASSERT_TRUE(game->Until([] {
      auto* d = engine::FindObjectOfType<CannotPlayDialogController>();
      return d && d->isShown;
    }));
    // Taken once the dialog is up, so the sounds of booting and opening are left out of the
    // comparisons.
    effectsBefore = game->audio().PlayedEffects().size();
  }
  // Both halves are needed: the scene must be gone and the callback must have restored the phase.
  bool Closed() {
    return game->Until([this] { return !DialogLoaded("CannotPlay"); }, 120) &&
           AppManager::currentGamePhase == GamePhase::Title;
  }
  std::size_t effectsBefore = 0;
};

TEST_F(CannotPlay, UsesItsOwnFadeTimesAndLinksToTheNonPersonalisedAdsPage) {
  const auto* d = engine::FindObjectOfType<CannotPlayDialogController>();
  EXPECT_FLOAT_EQ(d->timeShowBG, 0.2f);
  EXPECT_FLOAT_EQ(d->timeShowDialog, 0.25f);
  EXPECT_FLOAT_EQ(d->timeShowDialogDelay, 0.05f);
  EXPECT_FLOAT_EQ(d->timeHideBGDelay, 0.05f);
  ASSERT_TRUE(game->Tap("OnClickNonPersonalInfo"));
  // Comparing the whole list also proves that a single page was opened. The dialog stays up
  // afterwards, since a link is not a close.
  EXPECT_EQ(opened, std::vector<std::string>{"https://maker.invalid/privacypolicy/policynpaen.html"});
  EXPECT_TRUE(DialogLoaded("CannotPlay"));
}

TEST_F(CannotPlay, ClosingChangesNothingAboutConsent) {
  // Remembered rather than assumed, so the test holds whichever way the gate stood.
  const bool gate = AdsManager::Instance()->isConsentGateOpen();
  ASSERT_TRUE(game->Tap("OnClickClose"));
  EXPECT_TRUE(Closed());
  EXPECT_EQ(AdsManager::Instance()->isConsentGateOpen(), gate);
  EXPECT_EQ(EffectsSince(effectsBefore), std::vector<std::string>{"ButtonBack"});
}

TEST_F(CannotPlay, TheEndOfTheConsentFormItOpenedClosesItAndSetsTheAdGate) {
  ASSERT_TRUE(game->Tap("OnClickAdsConsent"));
  EXPECT_EQ(EffectsSince(effectsBefore), std::vector<std::string>{"ButtonOn"});
  ConsentManager* consent = AppManager::Instance()->ConsentMng();
  // The tap has to leave a handler behind, and the next line calls it in place of a real consent
  // form.
  ASSERT_TRUE(consent->callbackConsentFormEnd);
  consent->callbackConsentFormEnd();  // the form closes
  EXPECT_TRUE(Closed());
  // The regulation does not apply to this player: ads may go ahead.
  EXPECT_TRUE(AdsManager::Instance()->isConsentGateOpen());
  // The handler stays with the form but outlives the dialog quietly.
  consent->callbackConsentFormEnd();
  // Gives anything started by the late call two frames to run while the test can still notice it.
  game->Frames(2);
}

TEST_F(DialogTest, TheMakerDialogLinksToTheWorksPageOfTheDeviceLanguage) {
  BuildSettings s = BuildSettings::Current();
  s.URLTovrinHPWorkJP = "https://maker.invalid/work/";
  s.URLTovrinHPWorkEN = "https://maker.invalid/work/en.html";
  BuildSettings::Set(s);
  for (const auto language : {engine::SystemLanguage::English, engine::SystemLanguage::Japanese}) {
    // Set before the dialog opens, so it holds for the whole pass.
    game->platform().device.SetLanguage(language);
    ASSERT_TRUE(OpenDialog("DialogTovrinWall"));
    ASSERT_TRUE(game->Tap("OnClickTovrinWebSite"));
    ASSERT_TRUE(game->Tap("OnClickClose"));
    // The next pass opens the same scene, so this one must be gone first.
    ASSERT_TRUE(game->Until([this] { return !DialogLoaded("DialogTovrinWall"); }, 120));
  }
  // The list keeps growing over both passes, so it also fixes the order: the English page first,
  // then the Japanese one.
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://maker.invalid/work/en.html", "https://maker.invalid/work/"}));
}

}  // namespace
