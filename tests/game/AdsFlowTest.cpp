// The whole game with the SDK stand-ins: a first start where the privacy regulation applies,
// the consent form's two answers and what the title does with them.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/AdsMng/AdsNetworkA.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "engine/ui/Text.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "StageHarness.h"
#include "engine/sdk/PreferencesPlugin.h"
#include "engine/sdk/SdkRuntime.h"
#include "tests/common/FakeHttpServer.h"

namespace {

// The configuration file and the API scripts on loopback, as the game server answers them.
class ConfigServer {
 public:
  // Both routes are registered before the server starts, and it is running once the constructor
  // returns, so host() can be used straight away.
  ConfigServer() {
    server_.routes().Get("/ap/adorder/1301.txt", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"adOrderBannerV41": ["6,7"], "adBannerReloadSec": 300, "adRectReloadSec": 300,
                          "intervalSecInste": [60, 60]})",
                      "text/plain");
    });
    // The pattern takes whatever script name the game posts to and gives the same successful
    // login-like body, so no test depends on which scripts are called or in what order.
    server_.routes().Post(R"(/ap/brondel/api/(\w+)\.php)",
                          [](const httplib::Request&, httplib::Response& res) {
                            res.set_content(R"({"errcd":0,"userid":"7","secret":"s"})", "application/json");
                          });
    server_.Start();
  }
  std::string host() const { return server_.Url(); }

 private:
  test::FakeHttpServer server_;
};

// Runs the game harness against the loopback server. The constructor only prepares settings and
// SDKs; each test loads the "Base" scene itself, which leaves room to change the region or the
// consent settings before the game first asks for them.
class AdsFlowTest : public ::testing::Test {
 protected:
  AdsFlowTest() : game(server.host()) {
    BuildSettings s = BuildSettings::Current();
    s.SharedPrefsHelperClass = engine::sdk::PreferencesPlugin::ClassName;
    BuildSettings::Set(s);
    std::string error;
    sdks.emplace(game.engine(), game.dataDir(),
                 *engine::sdk::SdkSettings::Parse(R"({"region": "EEA",
        "networks": {"A": {"initLatency": 0.1, "banner": {"latency": 0.1}}}})",
                                                  error));
  }
  ~AdsFlowTest() override { sdks.reset(); }

  // Frames on the manual clock while the loopback server answers in real time.
  template <class F>
  bool UntilAnswered(F&& condition) {
    // The limit is ten seconds of real time, not game time. Each round steps one frame and then
    // sleeps a millisecond, so the server's thread gets to run while the game polls for its
    // answer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      game.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, since the final frame may have brought the condition about just as the time
    // ran out.
    return condition();
  }
  bool FormUp() { return game.ui().LocateActiveUi("OnClickConsentAcceptAll").has_value(); }
  ConsentManager& consent() { return *AppManager::Instance()->ConsentMng(); }

  // The order of these members matters: the game's constructor takes the server's address, so the
  // server must come first, and the SDKs are built on the game's engine, so they are reset before
  // the game goes.
  ConfigServer server;
  StageHarness game;
  std::optional<engine::sdk::SdkRuntime> sdks;
};

TEST_F(AdsFlowTest, RefusingConsentMakesPlayOpenTheCannotPlayDialog) {
  game.engine().scenes().LoadScene("Base");
  ASSERT_TRUE(game.Until([&] { return FormUp(); }, 60)) << "the form shows by itself at the first start";
  EXPECT_TRUE(consent().IsGDPR());
  ASSERT_TRUE(game.Tap("OnClickConsentRejectAll"));
  // The title and the configuration are both waited for before anything is denied. The 30 frames
  // after that give a network time to start, so the checks below would catch one that did.
  ASSERT_TRUE(UntilAnswered([] { return DataManager::Instance()->IsTitleAlreadyShown; }));
  ASSERT_TRUE(UntilAnswered([] { return AppManager::Instance()->WebConfig()->Loaded; }));
  game.Frames(30);
  EXPECT_FALSE(AdsManager::Instance()->IsConsent) << "no network starts without consent";
  EXPECT_FALSE(AdsManager::Instance()->adsNetworkA->isInitialized);
  ASSERT_TRUE(game.Tap("OnClickPlay0"));
  EXPECT_TRUE(
      game.Until([&] { return game.engine().scenes().GetSceneByName("CannotPlay") != nullptr; }, 120));
  EXPECT_EQ(AppManager::currentGamePhase, GamePhase::CannotPlay);
}

TEST_F(AdsFlowTest, AcceptingStartsTheNetworksAndTheTitleShowsABanner) {
  game.engine().scenes().LoadScene("Base");
  ASSERT_TRUE(game.Until([&] { return FormUp(); }, 60));
  ASSERT_TRUE(game.Tap("OnClickConsentAcceptAll"));
  ASSERT_TRUE(UntilAnswered([] { return AdsManager::Instance()->IsConsent; }));
  EXPECT_TRUE(consent().CanShowPersonalizedAds());
  // Accepting only opens the way: network A still has to start and load its banner, 0.1 s each, so
  // the test polls until a banner is really on screen.
  ASSERT_TRUE(UntilAnswered([] {
    auto now = AdsManager::Instance()->ShowingNow();
    return now && now->slot == "banner";
  }));
  EXPECT_EQ(AdsManager::Instance()->ShowingNow()->network, "A");
  // In the order "6,7" the 6 is network A. Shown from counter 0 without a miss, it leaves 0 + 1 =
  // 1 stored.
  EXPECT_EQ(DataManager::Instance()->BannerCount, 1);
  // The next start remembers the answer: no form.
  EXPECT_EQ(sdks->prefs().GetString("IABTCF_PurposeConsents", ""), "11111111111");
}

TEST_F(AdsFlowTest, TheTimeGiftPaysOnlyForAVideoWatchedToItsEnd) {
  // The region is changed before the scene loads, because the constructor set the EEA and its form
  // would otherwise stand in the way of the title.
  sdks->SetRegion(engine::sdk::ConsentRegion::Other);
  game.engine().scenes().LoadScene("Base");
  DataManager& data = *DataManager::Instance();
  data.dicCourseBestScore["1"] = 5000;  // a graded course 1 brings the gift button out
  data.numOfTicketFree = 10;
  data.dtGiftTime = engine::DateTime::FromCivil(2026, 12, 1);  // the gift is due
  ASSERT_TRUE(UntilAnswered([] { return AdsManager::Instance()->IsConsent; })) << "outside the EEA: no form";
  ASSERT_TRUE(UntilAnswered([] { return DataManager::Instance()->IsTitleAlreadyShown; }));
  game.Frames(30);
  // Goes from the title to a rewarded video on screen and leaves it playing. The caller decides
  // how it ends, so both endings start from the same state.
  auto claim = [&] {
    EXPECT_TRUE(game.Tap("OnClickGiftButton"));
    EXPECT_TRUE(game.Until([&] { return game.ui().LocateActiveUi("OnClickButtonClaim").has_value(); }, 120));
    game.Frames(60);  // the dialog's buttons come alive once a video is ready
    EXPECT_TRUE(game.Tap("OnClickButtonClaim"));
    EXPECT_TRUE(game.Until([] {
      auto now = AdsManager::Instance()->ShowingNow();
      return now && now->slot == "rewarded";
    }));
  };
  claim();
  ASSERT_TRUE(game.Tap("OnClickAdSkip"));
  game.Frames(30);
  EXPECT_EQ(data.numOfTicketFree, 10) << "closed early: nothing, and the gift stays due";
  // That the gift button can be tapped again shows the early close did not use the gift up.
  claim();
  // Now 180 frames pass before the video is closed, and the button is the closing one instead of
  // the skipping one.
  game.Frames(6 * 30);  // the whole video
  ASSERT_TRUE(game.Tap("OnClickAdClose"));
  game.Frames(30);
  // 10 + 3: the gift is three tickets, paid once for the two claims.
  EXPECT_EQ(data.numOfTicketFree, 13);
}

TEST_F(AdsFlowTest, AConsentFormThatFailedToLoadIsFetchedAgainWhenThePlayerAsks) {
  std::string error;
  // Replaces the constructor's settings before the scene loads, so the very first fetch of the
  // form already fails.
  sdks->Configure(*engine::sdk::SdkSettings::Parse(R"({"region": "EEA", "consent": {"formFails": true}})", error));
  game.engine().scenes().LoadScene("Base");
  // The title comes up although the form did not, so a failed fetch does not hold up the start.
  ASSERT_TRUE(UntilAnswered([] { return DataManager::Instance()->IsTitleAlreadyShown; }));
  game.Frames(30);
  EXPECT_FALSE(FormUp()) << "no form came";
  EXPECT_TRUE(consent().IsGDPR());
  ASSERT_TRUE(game.Tap("OnClickPlay0"));
  ASSERT_TRUE(game.Until([&] { return game.ui().LocateActiveUi("OnClickAdsConsent").has_value(); }, 120));
  game.Frames(30);
  // Reads the dialog's text afresh at each call, because the same dialog first reports the loading
  // and later the failure.
  auto message = [] { return AppManager::Instance()->commonMsgDlg->sMsg; };

  ASSERT_TRUE(game.Tap("OnClickAdsConsent"));
  // Checked right after the tap, while the request is still open. Thirty frames later the failure
  // has replaced this text.
  EXPECT_EQ(message(), "Loading the consent form…");
  EXPECT_TRUE(consent().IsConsentFormRequested());
  game.Frames(30);
  EXPECT_EQ(message(), "The consent form could not be loaded. Check your connection and try again.");
  EXPECT_FALSE(FormUp());

  // The connection is back: the same button now brings the form.
  sdks->Configure(*engine::sdk::SdkSettings::Parse(R"({"region": "EEA"})", error));
  game.Frames(30);
  ASSERT_TRUE(game.Tap("OnClickButton1"));
  game.Frames(30);
  ASSERT_TRUE(game.Tap("OnClickAdsConsent"));
  ASSERT_TRUE(game.Until([&] { return FormUp(); }, 60));
  ASSERT_TRUE(game.Tap("OnClickConsentAcceptAll"));
  // The form fetched on request has the same effect as one shown at the start: accepting it lets
  // the ad manager go ahead.
  ASSERT_TRUE(UntilAnswered([] { return AdsManager::Instance()->IsConsent; }));
}

}  // namespace
