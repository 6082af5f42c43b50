// The ad manager over the three networks and the SDK stand-ins: the network order, the gates,
// pacing, the adapters' own rules, the launch ad and the rewarded offers that pay tickets.
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>

#include "My/Brondel.h"
#include "My/Script/AdsMng/LaunchAdManager.h"
#include "My/Script/Manager/ConsentManager.h"
#include "AdsFixture.h"
#include "engine/sdk/FullFormatAds.h"
#include "engine/sdk/MediationAds.h"
#include "engine/sdk/PreferencesPlugin.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/RectTransform.h"

namespace {

// The walk starts at the counter modulo the list's length and tries each entry at most once. A
// miss moves the counter on, while a hit leaves it where it is, so the stored value, one higher,
// points to the entry after the one shown.
TEST(AdsFallThrough, WalksTheOrderFromTheCounterAndAdvancesPastEveryMiss) {
  // Two rows traced: {6, 7} from 1 tries 7, which misses, moves to 2, which is index 0, and shows
  // 6 there. {6, 7, 9} from -4 starts at index 2, where 9 has no operation, then tries 6 at -3 and
  // 7 at -2 and ends at -1.
  const struct {
    const char* name;
    std::vector<int> list;
    int counter;
    std::vector<int> ready;  // networks with an ad to show
    bool shown;
    std::vector<int> tried;
    int counterAfter;  // the slot stores this + 1
  } cases[] = {
      {"A first and ready", {6, 7}, 0, {6, 7}, true, {6}, 0},
      {"B first, not ready, then A", {6, 7}, 1, {6}, true, {7, 6}, 2},
      {"B only, never ready", {7}, 0, {}, false, {7}, 1},
      {"empty list", {}, 5, {6, 7}, false, {}, 5},
      {"C has no banner", {9}, 0, {6, 7, 9}, false, {}, 1},
      {"A twice, not ready", {6, 6}, 0, {}, false, {6, 6}, 2},
      {"an unknown network", {4, 6}, 0, {6}, true, {6}, 1},
      // A counter below zero still starts inside the list: -1 → the last entry.
      {"negative counter", {6, 7}, -1, {6, 7}, true, {7}, -1},
      {"negative counter falls through", {6, 7, 9}, -4, {}, false, {6, 7}, -1},
      // At the largest counter the next one wraps instead of overflowing.
      {"largest counter", {6, 7}, INT_MAX, {6}, true, {7, 6}, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> tried;
    std::map<int, AdsManager::ShowOperation> table;
    // Ids 9 and 4 get no operation here. The walk passes over them without a call, so they are
    // missing from tried, yet the counter advances for them as for a miss.
    for (int id : {6, 7}) {  // the banner row: A and B
      const bool ready = std::find(c.ready.begin(), c.ready.end(), id) != c.ready.end();
      // The id and the flag are captured by value because they end with this loop round, while the
      // operation runs later. Only tried is shared by reference.
      table[id] = [&tried, id, ready] {
        tried.push_back(id);
        return ready;
      };
    }
    int counter = c.counter, reCnt = 0;
    EXPECT_EQ(AdsManager::CallSelectedAdNetworkFunction(counter, c.list, table, reCnt), c.shown);
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(counter, c.counterAfter);
  }
}

TEST_F(AdsTest, ABannerShowsFromTheStoredPositionAndTheCounterIsStored) {
  BootWithNetworks(R"({"adOrderBannerV41": ["7,6"], "adBannerReloadSec": 300})");
  // From 0 the order "7,6" begins with B, which misses and moves the counter to 1. A shows there,
  // and 1 + 1 = 2 is stored.
  data->SetBannerCount(0);
  ASSERT_TRUE(a->isLoadedBanner);  // loaded when network A started
  EXPECT_TRUE(ads->ShowBanner());  // B has none, A shows
  EXPECT_EQ(data->BannerCount, 2);
  // Read from the platform's preferences with -1 as the default, so the check proves the value was
  // written and not only held in memory.
  EXPECT_EQ(platform->prefs.GetInt("BannerCount", -1), 2);
  Frames(1);
  ASSERT_TRUE(ads->ShowingNow());
  EXPECT_EQ(ads->ShowingNow()->slot, "banner");
  ads->HideBanner();
  EXPECT_FALSE(ads->ShowingNow());
}

// Boot alone starts no network, so the first half runs before consent has reached the ad manager.
TEST_F(AdsTest, ClosedGatesShowNothingAndRewardedEndsRunAtOnce) {
  Boot();
  AdsManager& m = *AdsManager::Instance();
  int insteEnds = 0;
  std::vector<bool> rewardEnds;
  EXPECT_FALSE(m.ShowBanner());
  EXPECT_FALSE(m.ShowInste([&] { ++insteEnds; }));
  EXPECT_FALSE(m.ShowReward([&](bool earned) { rewardEnds.push_back(earned); }));
  // The two kinds of ad refuse differently. The interstitial's callback stays silent and its
  // caller has to go by the return value, while the rewarded callback gets its false at once.
  EXPECT_EQ(insteEnds, 0);
  EXPECT_EQ(rewardEnds, std::vector<bool>{false});
  EXPECT_FALSE(m.IsHitInterstitialDisplay());

  // Consent given, rewarded videos switched off by the player: no load, an at-once false.
  m.InitializeAdSDKs();
  RunRealSeconds(0.5);
  data->AdsRewardOn = false;
  m.LoadReward();
  RunRealSeconds(0.5);
  EXPECT_FALSE(m.IsRewardAdsReady());
  EXPECT_FALSE(m.ShowReward([&](bool earned) { rewardEnds.push_back(earned); }));
  EXPECT_EQ(rewardEnds, (std::vector<bool>{false, false}));
  EXPECT_EQ(data->CountAdReward, 0);  // the gate stops before the order is walked
}

TEST_F(AdsTest, ARegulationThatRefusesAdsStartsNoNetwork) {
  Boot();
  // The keys are written after Boot and before InitializeAdSDKs, so the refusal is in the store
  // when the networks would be started.
  sdks->prefs().PutInt("IABTCF_gdprApplies", 1);
  sdks->prefs().PutString("IABTCF_PurposeConsents", "0000000000");
  AdsManager& m = *AdsManager::Instance();
  m.InitializeAdSDKs();
  RunRealSeconds(0.5);
  EXPECT_FALSE(m.IsConsent);
  EXPECT_FALSE(m.adsNetworkA->isInitialized);
  EXPECT_FALSE(m.adsNetworkB->isInitCalled);
  EXPECT_FALSE(m.adsNetworkC->isInitComplete);
  EXPECT_FALSE(m.ShowBanner());
}

// Before the SDK has reported back, every call of InitializeAds goes through to it, so two calls
// count as 2. Once isInitialized is set, the third call adds nothing.
TEST_F(AdsTest, NetworkAAsksItsSdkUntilItHasStartedAndThenNeverAgain) {
  Boot();
  AdsNetworkA& na = *AdsManager::Instance()->adsNetworkA;
  na.InitializeAds();
  na.InitializeAds();
  EXPECT_EQ(sdks->networkA().initializeCalls(), 2);
  RunRealSeconds(0.5);
  ASSERT_TRUE(na.isInitialized);
  EXPECT_TRUE(sdks->networkA().raiseAdEventsOnMainThread());
  na.InitializeAds();
  EXPECT_EQ(sdks->networkA().initializeCalls(), 2);
}

TEST_F(AdsTest, NetworkBKeepsARewardedAdReadyAndPassesTheConsentFlags) {
  std::string error;
  // The fixture gives B no rewarded ads, so its settings are replaced before the game boots.
  sdks->Configure(*engine::sdk::SdkSettings::Parse(R"({"rewardedWatchSeconds": 1,
      "networks": {"B": {"initLatency": 0.1, "rewarded": {"latency": 0.2}}}})",
                                                   error));
  Boot();
  AdsNetworkB& b = *AdsManager::Instance()->adsNetworkB;
  b.InitializeAds();
  b.InitializeAds();  // under way: not asked twice
  EXPECT_EQ(sdks->networkB().initializeCalls(), 1);
  EXPECT_TRUE(sdks->networkB().doNotSell());
  EXPECT_TRUE(sdks->networkB().hasUserConsent()) << "the regulation does not apply here";
  RunRealSeconds(0.5);
  ASSERT_TRUE(b.IsRewardAdsReady()) << "loaded as soon as it started";
  std::vector<bool> ends;
  // The callback is set on the adapter itself, without the ad manager, so this covers B's own
  // reporting and no grace period enters into it.
  b.callbackRewardEnd = [&](bool earned) { ends.push_back(earned); };
  ASSERT_TRUE(b.ShowReward());
  // 1.2 s is past the one second this test asks for, so closing now counts as watched.
  RunRealSeconds(1.2);
  ASSERT_TRUE(Press("OnClickAdClose"));
  Frames(2);
  EXPECT_EQ(ends, std::vector<bool>{true});
  EXPECT_FALSE(b.IsRewardAdsReady());
  // The next ad takes 0.2 s to load, so it is missing right after the close and there 0.3 s later,
  // without the test asking for it.
  RunRealSeconds(0.3);
  EXPECT_TRUE(b.IsRewardAdsReady()) << "the next one loads after each show";
}

TEST_F(AdsTest, InterstitialsArePacedByTheConfiguredInterval) {
  BootWithNetworks();
  ASSERT_TRUE(AppManager::Instance()->WebConfig()->ApplyConfigText(R"({"intervalSecInste": [0, 0]})"));
  RunRealSeconds(1.5);
  EXPECT_FALSE(ads->IsHitInterstitialDisplay()) << "an interval of 0 turns interstitials off";

  ASSERT_TRUE(AppManager::Instance()->WebConfig()->ApplyConfigText(R"({"intervalSecInste": [60, 60]})"));
  // With nothing shown yet there is no earlier time to keep a distance from, so the first
  // interstitial may come at once.
  EXPECT_TRUE(ads->IsHitInterstitialDisplay());
  ads->LoadInste();
  RunRealSeconds(0.3);
  int ends = 0;
  ASSERT_TRUE(ads->ShowInste([&] { ++ends; }));
  EXPECT_FALSE(ads->IsHitInterstitialDisplay());
  RunRealSeconds(1.0);
  EXPECT_TRUE(a->isInsteOpened);
  // Opened and not yet closed: A has nothing more to show.
  EXPECT_FALSE(a->ShowInste());
  ASSERT_TRUE(Press("OnClickAdClose"));
  Frames(2);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(a->insteAd);
  // The interval of 60 s counts from the show and not from the close. The first jump leads to a
  // little over 58 s after the show, which is too early. The second leads to a little over 60 s,
  // although the close is then only about 59 s back.
  Jump(57.0);
  EXPECT_FALSE(ads->IsHitInterstitialDisplay());
  Jump(2.0);
  EXPECT_TRUE(ads->IsHitInterstitialDisplay());
}

TEST_F(AdsTest, ABannerIsReplacedOnlyAtAHideAfterItsKeepTime) {
  BootWithNetworks(R"({"adBannerReloadSec": 300})");
  ASSERT_TRUE(a->isLoadedBanner);
  // Kept to compare addresses. After the hide that drops the view it must not be followed any
  // more.
  engine::sdk::BannerAdView* first = a->bannerView.get();
  EXPECT_EQ(first->lastKeywords(), std::vector<std::string>{"game"});
  // The banner loaded during the half second of the boot, so this lands just under the 300 s keep
  // time.
  Jump(299.0);
  ads->HideBanner();
  EXPECT_EQ(a->bannerView.get(), first) << "hidden before its keep time it stays";
  EXPECT_TRUE(a->ShowBanner());
  Jump(2.0);  // 301 s after it loaded
  ads->HideBanner();
  // Hiding past the keep time only drops the old view. A new one comes with the next LoadBanner.
  EXPECT_EQ(a->bannerView, nullptr);
  EXPECT_FALSE(a->isLoadedBanner);
  ads->LoadBanner();
  RunRealSeconds(0.3);
  EXPECT_TRUE(a->isLoadedBanner);
  EXPECT_NE(a->bannerView, nullptr);
}

TEST_F(AdsTest, ARewardedVideoClosedEarlyPaysNothing) {
  BootWithNetworks();
  ads->LoadReward();
  RunRealSeconds(0.3);
  ASSERT_TRUE(ads->IsRewardAdsReady());
  std::vector<bool> ends;
  ASSERT_TRUE(ads->ShowReward([&](bool earned) { ends.push_back(earned); }));
  // Half a second of the two a reward needs, so the button on offer is the skipping one.
  RunRealSeconds(0.5);
  ASSERT_TRUE(Press("OnClickAdSkip"));
  Frames(2);
  EXPECT_TRUE(ends.empty()) << "a late reward may still come";
  EXPECT_FALSE(a->rewardAd);
  // The ad is gone as soon as it closes, but the caller hears false only once the grace time has
  // passed without a reward. Code waiting for the end must expect that gap.
  RunRealSeconds(AdsManager::RewardGraceSeconds + 0.1);
  EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST_F(AdsTest, NetworkCsSkippedRewardedPlacementEndsUnearned) {
  std::string error;
  sdks->Configure(*engine::sdk::SdkSettings::Parse(R"({"rewardedWatchSeconds": 2,
      "networks": {"A": {"rewarded": {"fill": "no"}}, "B": {"rewarded": {"fill": "no"}},
                   "C": {"initLatency": 0.1, "rewarded": {"latency": 0.1}}}})",
                                                   error));
  // The order names C alone (id 9), so the manager has no other network to fall through to.
  BootWithNetworks(R"({"adOrderRewardV41": ["9"]})");
  AdsNetworkC* c = ads->adsNetworkC;
  EXPECT_EQ(sdks->networkC().MetaData("gdpr", "consent"), "true");
  ads->LoadReward();
  RunRealSeconds(0.3);
  ASSERT_TRUE(c->isLoadedReward);
  std::vector<bool> ends;
  ASSERT_TRUE(ads->ShowReward([&](bool earned) { ends.push_back(earned); }));
  Frames(2);
  // Skipped after two frames. The manager reports it like an early close on A: one false after the
  // grace time, and the placement no longer counts as loaded.
  ASSERT_TRUE(Press("OnClickAdSkip"));
  RunRealSeconds(AdsManager::RewardGraceSeconds + 0.1);
  EXPECT_EQ(ends, std::vector<bool>{false});
  EXPECT_FALSE(c->isLoadedReward);
}

TEST_F(AdsTest, TheRectangleSitsOverItsPlaceholderInDp) {
  // 480 dpi is three times the 160 at which one dp is one pixel, so the pixel rectangle (240, 300,
  // 600, 450) becomes (80, 100, 200, 150).
  engine::Screen::SetDpi(480.0f);
  BootWithNetworks();
  // A placeholder 600 × 450 pixels whose top-left corner is 240 px from the left and 300 px
  // from the top of the 1080 × 1920 screen.
  engine::GameObject& canvas = ui::Canvas(engine.scenes().persistentScene(), "Holder", 0, false);
  // The anchor is the canvas's top-left corner and the position is the centre: 540 - 600 / 2 = 240
  // from the left, 525 - 450 / 2 = 300 from the top.
  engine::GameObject& holder =
      ui::Node(canvas, "RectAdsScaler", ui::Layout::At({0.0f, 1.0f}, {540, -525}, {600, 450}));
  // Set before LoadRect, because the view takes its place from the placeholder when it is loaded.
  ads->rectAdsScaler = holder.GetComponent<engine::RectTransform>();
  EXPECT_EQ(ads->GetRectAdsSizeAndPos(*ads->rectAdsScaler, false), glm::vec4(240, 300, 600, 450));
  EXPECT_EQ(ads->GetRectAdsSizeAndPos(*ads->rectAdsScaler, true), glm::vec4(80, 100, 200, 150));
  ads->LoadRect();
  RunRealSeconds(0.3);
  ASSERT_TRUE(a->isLoadedRect);
  EXPECT_EQ(a->rectView->x(), 80);
  EXPECT_EQ(a->rectView->y(), 100);
  ads->ShowRect();
  Frames(1);
  // Drawn in dp by the SDK, it covers the placeholder's pixels.
  const auto onScreen = sdks->overlay().ViewScreenRect(a->rectView->overlayViewId());
  ASSERT_TRUE(onScreen);
  // The overlay counts y from the bottom of the screen, so the lower edge is 1920 - 300 - 450 =
  // 1170.
  EXPECT_EQ(*onScreen, glm::vec4(240, 1920 - 300 - 450, 600, 450));
  EXPECT_EQ(ads->ShowingNow()->slot, "rect");
  // The density is static and would carry over into the tests that follow.
  engine::Screen::SetDpi(160.0f);
}

TEST(AdsRectPlacement, RoundsHalvesToEvenAndTakesTheIosTopInsetOff) {
  // Each value lies exactly halfway and goes to the even neighbour: 10.5 to 10, 11.5 to 12, 300.5
  // to 300 and 249.5 to 250. Plain rounding up would give 11 and 301.
  const auto p = AdsNetworkA::RectPlacementFor(10.5f, 11.5f, 300.5f, 249.5f, false, 0.0f, 1920, 0, 1920);
  EXPECT_EQ(std::vector<int>({p.x, p.y, p.width, p.height}), std::vector<int>({10, 12, 300, 250}));
  // A 2436 px screen whose safe area starts 102 px up and is 2202 px high: 132 px (44 pt at
  // scale 3) are unsafe at the top.
  const auto ios = AdsNetworkA::RectPlacementFor(40, 100, 300, 250, true, 3.0f, 2436, 102, 2202);
  // 2436 - 102 - 2202 = 132 px, divided by 3 is 44 pt, and 100 - 44 = 56. Only y changes.
  EXPECT_EQ(ios.y, 56);
  EXPECT_EQ(ios.x, 40);
}

TEST_F(AdsTest, TheLaunchAdWaitsForTheJudgeMinutesAndTheInterval) {
  BootWithNetworks(R"({"launchAdSleepJudgeMin": 3, "launchAdIntervalMin": 60})");
  LaunchAdManager& launch = LaunchAdManager::Instance();
  EXPECT_TRUE(launch.CanLoadLaunchAds()) << "nothing shown yet: the interval test passes";
  ads->LoadLaunchAd();
  ads->LoadLaunchAd();  // one request at a time
  RunRealSeconds(0.3);
  ASSERT_TRUE(launch.IsAdAvailable());
  // Leaves the game and comes back. The calendar jumps between the two notifications, so the time
  // away is the jump plus a frame, and the frames after the return let the ad appear.
  auto awayFor = [&](double seconds) {
    engine.NotifyApplicationPause(true);
    Frames(1);
    Jump(seconds);
    engine.NotifyApplicationPause(false);
    Frames(2);
  };
  awayFor(150);
  EXPECT_FALSE(sdks->overlay().fullScreenShowing()) << "2.5 minutes away is not enough";
  // 180 s reaches the three minutes of launchAdSleepJudgeMin. The ad held since before the first,
  // shorter absence is the one shown.
  awayFor(180);
  EXPECT_TRUE(launch.isShowingAd);
  EXPECT_EQ(sdks->overlay().fullScreenDescription(), "A launch");
  launch.ShowAdIfAvailable();  // one at a time
  RunRealSeconds(0.6);
  ASSERT_TRUE(Press("OnClickAdClose"));
  Frames(2);
  EXPECT_FALSE(launch.isShowingAd);
  EXPECT_FALSE(launch.launchAd);
  // The 60 minutes of launchAdIntervalMin also hold back loading. At 59 minutes the request is
  // dropped without a trace, and 61 s more pass the hour.
  Jump(59 * 60.0);
  ads->LoadLaunchAd();
  EXPECT_FALSE(launch.isLoadingAd) << "59 minutes after the last one: no load";
  EXPECT_FALSE(launch.launchAd);
  Jump(61.0);
  ads->LoadLaunchAd();
  EXPECT_TRUE(launch.isLoadingAd);
}

TEST_F(AdsTest, AHeldLaunchAdCountsForFourHours) {
  BootWithNetworks(R"({"launchAdSleepJudgeMin": 1, "launchAdIntervalMin": 1})");
  LaunchAdManager& launch = LaunchAdManager::Instance();
  ads->LoadLaunchAd();
  RunRealSeconds(0.3);
  ASSERT_TRUE(launch.launchAd);
  const engine::DateTime firstLoad = launch.loadTime;
  // Dumps the whole state anew on each call, so it shows whether the dump follows the same
  // four-hour rule as IsAdAvailable.
  auto dumpedHeld = [] {
    nlohmann::json game;
    DumpGameState(game);
    return game["ads"]["launchAd"]["held"];
  };
  // 3 h 59 min after the load the ad still counts, and one minute more brings it to four hours.
  Jump((3 * 60 + 59) * 60.0);
  EXPECT_TRUE(launch.IsAdAvailable());
  EXPECT_EQ(dumpedHeld(), true);
  Jump(60.0);
  EXPECT_FALSE(launch.IsAdAvailable());
  EXPECT_EQ(dumpedHeld(), false) << "the dump does not call an ad past its four hours held";
  // An ad past its time does not block a new request: the next load takes its place and moves
  // loadTime forward.
  ads->LoadLaunchAd();
  RunRealSeconds(0.3);
  ASSERT_TRUE(launch.launchAd);
  EXPECT_GT(launch.loadTime, firstLoad);
  EXPECT_TRUE(launch.IsAdAvailable());
}

// The default configuration has neither of the launch ad's keys, so even an explicit load brings
// nothing.
TEST_F(AdsTest, NoConfigurationMeansNoLaunchAd) {
  BootWithNetworks();
  ads->LoadLaunchAd();
  RunRealSeconds(0.3);
  EXPECT_FALSE(LaunchAdManager::Instance().launchAd);
}

// The result's extra-ticket offer after a course: a video watched to its end pays once, one
// closed early pays nothing.
class RewardOfferTest : public AdsTest {
 protected:
  // Puts the data at the last stage of course 2 with full scores and shows the result. The video
  // has to be loaded first, because the offer depends on one being ready, and the state has to be
  // set before LoadStage.
  void FinishCourseWithSSS() {
    // The results of stages 1 and 2 preloaded the video.
    ads->LoadReward();
    RunRealSeconds(0.3);
    data->dicCourseBestRank["2"] = 5;
    // A known starting count, so the bonuses can be told apart in the totals.
    data->numOfTicketFree = 10;
    data->currentCourse = 2;
    data->stage = 3;
    data->stageType = 4;
    data->score1 = data->score2 = data->score3 = 100000;
    data->isStageCompleted = true;
    LoadStage();
    result->ShowResult();
    RunRealSeconds(5.0);  // rank bonus paid, the offer up
  }
};

TEST_F(RewardOfferTest, AWatchedVideoPaysTheExtraTicketsOnce) {
  BootWithNetworks();
  FinishCourseWithSSS();
  ASSERT_TRUE(result->isDispRankBonusPlus);
  // 10 + 19: the rank bonus is paid without any video. Watching one pays the same 19 again, hence
  // 48 further down.
  EXPECT_EQ(data->numOfTicketFree, 29);
  ASSERT_TRUE(Press("OnClickRankBonusTicketsClaim"));
  RunRealSeconds(0.5);
  EXPECT_EQ(ads->ShowingNow()->slot, "rewarded");
  // The video covers the panel: a tap on the offer lands on the ad.
  const auto offer = events.LocateActiveUi("OnClickRankBonusTicketsClaim");
  ASSERT_TRUE(offer);
  // The offer is still found by name under the video, so finding it does not prove it can be
  // pressed. The raycast tells what a tap would really hit.
  ASSERT_NE(events.RaycastAt(*offer), nullptr);
  EXPECT_EQ(events.RaycastAt(*offer)->name(), "AdFullScreen");
  // The dump lists only what a player could press: the ad's own button, none of the panel's.
  EXPECT_EQ(events.ActiveButtonNames(), std::vector<std::string>{"OnClickAdSkip"});
  // Together with the half second above this passes the two seconds to watch, so the closing
  // button is up.
  RunRealSeconds(2.0);
  ASSERT_TRUE(Press("OnClickAdClose"));
  RunRealSeconds(0.5);
  EXPECT_EQ(data->numOfTicketFree, 48);
  // Waits on after the payment, so a second one arriving late would show in the total.
  RunRealSeconds(5.0);
  EXPECT_EQ(data->numOfTicketFree, 48);
  EXPECT_EQ(data->CountAdReward, 1);
}

TEST_F(RewardOfferTest, AVideoClosedEarlyPaysNothing) {
  BootWithNetworks();
  FinishCourseWithSSS();
  ASSERT_TRUE(result->isDispRankBonusPlus);
  ASSERT_TRUE(Press("OnClickRankBonusTicketsClaim"));
  RunRealSeconds(0.5);
  ASSERT_TRUE(Press("OnClickAdSkip"));
  // Long enough for a late payment to show. The 29 are the starting 10 and the rank bonus, which
  // an unearned video does not take back.
  RunRealSeconds(3.0);
  EXPECT_EQ(data->numOfTicketFree, 29);
}

}  // namespace
