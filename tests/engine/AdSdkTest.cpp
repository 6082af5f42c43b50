// The ad SDK stand-ins: their settings, event delivery, fills and the full-screen ads.
#include <vector>

#include "SdkFixture.h"
#include "engine/sdk/FullFormatAds.h"
#include "engine/sdk/MediationAds.h"
#include "engine/sdk/VideoAds.h"

using namespace engine::sdk;

TEST(SdkSettingsTest, ReadsNetworksFormatsAndPatterns) {
  std::string error;
  auto s = SdkSettings::Parse(R"({"region": "EEA", "rewardedWatchSeconds": 3,
      "networks": {"B": {"initFails": true, "rewarded": {"fill": "yes,no,no", "latency": 2, "completes": false}}}})",
                              error);
  // Asserted rather than expected, because the lines below dereference the result.
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->region, ConsentRegion::EEA);
  EXPECT_DOUBLE_EQ(s->rewardedWatchSeconds, 3.0);
  EXPECT_TRUE(s->Network("B").initFails);
  const FormatBehaviour& r = s->Network("B").Format(AdFormat::Rewarded);
  // The pattern holds one answer for each load in turn, so "yes,no,no" reads as true, false,
  // false.
  EXPECT_EQ(r.fill, (std::vector<bool>{true, false, false}));
  EXPECT_DOUBLE_EQ(r.latencySec, 2.0);
  EXPECT_FALSE(r.completes);
  // What the file does not name fills after the default latency.
  EXPECT_EQ(s->Network("A").Format(AdFormat::Banner).fill, std::vector<bool>{true});
  EXPECT_FALSE(s->Network("C").initFails);
}

TEST(SdkSettingsTest, RefusesBadFilesNamingTheFault) {
  // Each text has one fault, and the error must contain the dotted path to it. The types are
  // strict: "yes" is an answer in a fill pattern but not a boolean for initFails, and 1 is not one
  // for showFails.
  const struct {
    const char* json;
    const char* fault;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {"{", "not a JSON object"},
      {R"({"region": "mars"})", "region"},
      {R"({"networks": {"D": {}}})", "networks.D"},
      {R"({"networks": {"A": {"banner": {"fill": "maybe"}}}})", "networks.A.banner.fill"},
      {R"({"networks": {"A": {"banner": {"latency": -1}}}})", "networks.A.banner.latency"},
      {R"({"networks": {"C": {"initFails": "yes"}}})", "networks.C.initFails"},
      {R"({"consent": {"showFails": 1}})", "consent.showFails"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SdkSettings::Parse(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.json << " → " << error;
  }
}

TEST_F(SdkTest, EventsArriveAtAFrameBoundaryAfterTheirLatencyInDueOrder) {
  std::vector<std::string> seen;
  // Posted first but seen last: delivery goes by the time an event is due, not by the order of
  // posting.
  sdks->Post(0.5, [&] { seen.push_back("late"); });
  sdks->Post(0.0, [&] {
    seen.push_back("now");
    // Posted from inside a delivery with no latency, it still waits for the next frame, so a
    // callback that posts again cannot keep one frame running.
    sdks->Post(0.0, [&] { seen.push_back("chained"); });
  });
  EXPECT_TRUE(seen.empty());  // never inside the frame that posted
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "chained"}));
  // That makes 14 frames of 1/30 s, just short of the half second; the two after them reach 16
  // frames, or 0.53 s, and the late event is due.
  Frames(12);  // 0.47 s after posting
  EXPECT_EQ(seen.size(), 2u);
  Frames(2);
  EXPECT_EQ(seen.back(), "late");
}

TEST_F(SdkTest, LoadsFollowTheFillPatternOfTheirNetworkAndFormat) {
  std::string error;
  sdks->Configure(*SdkSettings::Parse(
      R"({"networks": {"A": {"interstitial": {"fill": "yes,no", "latency": 0.2}}}})", error));
  std::vector<bool> filled;
  // Four loads against a pattern of two answers show that it starts again at its end: yes, no,
  // yes, no.
  for (int i = 0; i < 4; ++i)
    InterstitialAd::Load(
        "unit", {{"game"}},
        [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) { filled.push_back(ad && !e); });
  // At 0.1 s the latency of 0.2 s has not passed, so not even a refusal may have come; at 0.3 s
  // all four have answered.
  Seconds(0.1);
  EXPECT_TRUE(filled.empty());
  Seconds(0.2);
  EXPECT_EQ(filled, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SdkTest, RewardedVideoEarnsOnlyWhenWatchedToTheEnd) {
  std::string error;
  sdks->Configure(*SdkSettings::Parse(R"({"rewardedWatchSeconds": 2})", error));
  struct Outcome {
    bool earned = false, closed = false;
  };
  // Loads a new ad for each call, since an ad can be shown once, and takes it through one full
  // view, either skipped early or watched to the end.
  auto play = [&](bool skip) {
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::Load("unit", {}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
    Seconds(1.0);
    EXPECT_TRUE(ad && ad->CanShowAd());
    Outcome o;
    // Subscribed before Show, so that no event of the view can be missed.
    ad->OnAdFullScreenContentClosed.Subscribe([&] { o.closed = true; });
    ad->Show([&] { o.earned = true; });
    Frames(2);
    EXPECT_TRUE(Showing("OnClickAdSkip"));
    EXPECT_FALSE(Showing("OnClickAdClose"));
    EXPECT_FALSE(ad->CanShowAd());  // one show per ad
    if (skip) {
      EXPECT_TRUE(Tap("OnClickAdSkip"));
    } else {
      // Longer than the 2 seconds of watching set above, after which the close button takes the
      // place of the skip button.
      Seconds(2.1);
      EXPECT_FALSE(Showing("OnClickAdSkip"));
      EXPECT_TRUE(Tap("OnClickAdClose"));
    }
    Frames(2);
    EXPECT_FALSE(sdks->overlay().fullScreenShowing());
    return o;
  };
  const Outcome watched = play(false);
  EXPECT_TRUE(watched.earned);
  EXPECT_TRUE(watched.closed);
  const Outcome skipped = play(true);
  EXPECT_FALSE(skipped.earned);
  EXPECT_TRUE(skipped.closed);
}

TEST_F(SdkTest, ARewardedViewThatDoesNotCompleteBreaksOffUnrewarded) {
  std::string error;
  sdks->Configure(*SdkSettings::Parse(
      R"({"rewardedWatchSeconds": 1, "networks": {"B": {"rewarded": {"completes": false, "latency": 0}}}})",
      error));
  MediationAds& b = sdks->networkB();
  // This list hides the fixture's own member of the same name, the one other tests ask for
  // raycasts.
  std::vector<std::string> events;
  b.OnRewardedReceivedReward.Subscribe([&](std::string) { events.push_back("reward"); });
  b.OnRewardedHidden.Subscribe([&](std::string) { events.push_back("hidden"); });
  b.InitializeSdk();
  // Initialisation is answered later, not within the call, so time must pass before the network is
  // ready to load.
  Seconds(0.5);
  ASSERT_TRUE(b.initialized());
  b.LoadRewardedAd("r");
  Frames(2);
  ASSERT_TRUE(b.IsRewardedAdReady("r"));
  b.ShowRewardedAd("r");
  // Past the one second of watching. Nothing is tapped here: a view that does not complete takes
  // itself off the screen, and only the hidden event follows.
  Seconds(1.2);
  EXPECT_EQ(events, std::vector<std::string>{"hidden"});
  EXPECT_FALSE(sdks->overlay().fullScreenShowing());
}

TEST_F(SdkTest, TheFullScreenAdCatchesEveryTapAndOneShowsAtATime) {
  std::shared_ptr<InterstitialAd> first, second;
  InterstitialAd::Load("u", {},
                       [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { first = a; });
  InterstitialAd::Load("u", {},
                       [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { second = a; });
  Seconds(1.0);
  // Both ads must be loaded before either is shown, so that the second one's failure can only come
  // from the first being on screen.
  ASSERT_TRUE(first && second);
  std::vector<std::string> log;
  second->OnAdFullScreenContentFailed.Subscribe([&](AdError) { log.push_back("second failed"); });
  first->OnAdFullScreenContentOpened.Subscribe([&] { log.push_back("opened"); });
  first->OnAdFullScreenContentClosed.Subscribe([&] { log.push_back("closed"); });
  first->Show();
  second->Show();
  Frames(1);
  // The refused show is reported to the second ad alone, and the first stays up.
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "second failed"}));
  EXPECT_NE(events.RaycastAt({10.0f, 10.0f}), nullptr);  // nothing under it can be pressed
  EXPECT_FALSE(Showing("OnClickAdClose"));               // the close button comes after a second
  Seconds(1.0);
  ASSERT_TRUE(Tap("OnClickAdClose"));
  Frames(1);
  EXPECT_EQ(log.back(), "closed");
  // The same point now hits nothing, which proves that the earlier hit was the ad itself and not
  // something beneath it.
  EXPECT_EQ(events.RaycastAt({10.0f, 10.0f}), nullptr);
}

TEST_F(SdkTest, VideoPlacementsReportSkippedAndCompletedShows) {
  // One object takes all three interfaces and writes to one log, so the order of events is checked
  // across initialising, loading and showing.
  struct Listener : VideoAdsInitializationListener, VideoAdsLoadListener, VideoAdsShowListener {
    std::vector<std::string> log;
    void OnInitializationComplete() override { log.push_back("init"); }
    void OnInitializationFailed(const std::string&) override { log.push_back("init failed"); }
    void OnAdLoaded(const std::string& p) override { log.push_back("loaded " + p); }
    void OnAdFailedToLoad(const std::string& p, const std::string&) override {
      log.push_back("no fill " + p);
    }
    void OnShowFailure(const std::string& p, const std::string&) override { log.push_back("failure " + p); }
    void OnShowStart(const std::string& p) override { log.push_back("start " + p); }
    void OnShowComplete(const std::string& p, ShowCompletionState s) override {
      log.push_back(std::string(s == ShowCompletionState::Completed ? "completed " : "skipped ") + p);
    }
  } listener;
  VideoAds& c = sdks->networkC();
  c.Initialize("1234567", false, &listener);
  Seconds(0.5);
  c.Load("Rewarded_X", &listener);
  Seconds(0.6);
  c.Show("Rewarded_X", &listener);
  Frames(2);
  // Tapped two frames into the video, so the show must end as skipped and not as completed.
  ASSERT_TRUE(Tap("OnClickAdSkip"));
  Frames(1);
  c.Show("Rewarded_X", &listener);  // shown once: it must be loaded again
  Frames(1);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"init", "loaded Rewarded_X", "start Rewarded_X",
                                                    "skipped Rewarded_X", "failure Rewarded_X"}));
}

// Network B's rewarded unit under each fault of the simulation file, and what the game hears.
class RewardedFaultSdkTest : public SdkTest {
 protected:
  // Plays one rewarded view of 2 seconds with the given JSON object as network B's rewarded
  // settings. The view runs 1.0 s, then perhaps a spell in the background, then 1.2 s more, so 2.2
  // s in front is enough to earn. Then the ad is closed if still up, and afterShow seconds pass
  // before the events are returned.
  std::vector<std::string> Play(const std::string& rewarded, double afterShow, bool background = false) {
    std::string error;
    auto s = SdkSettings::Parse(R"({"rewardedWatchSeconds": 2, "networks": {"B": {"initLatency": 0,
        "rewarded": )" + rewarded + "}}}",
                                error);
    EXPECT_TRUE(s) << error;
    sdks->Configure(*s);
    MediationAds& b = sdks->networkB();
    events.clear();
    // Several calls in one test share the same network object. Subscribing again each time would
    // log every event twice and look just like duplicateCallbacks.
    if (!subscribed) {
      b.OnRewardedReceivedReward.Subscribe([this](std::string) { events.push_back("reward"); });
      b.OnRewardedHidden.Subscribe([this](std::string) { events.push_back("hidden"); });
      b.InitializeSdk();
      subscribed = true;
    }
    Frames(2);
    b.LoadRewardedAd("r");
    Seconds(0.5);
    // Returns its own marker instead of the events, so a load that gave no ad cannot be mistaken
    // for a view without events.
    if (!b.IsRewardedAdReady("r")) return {"not ready"};
    b.ShowRewardedAd("r");
    Seconds(1.0);
    if (background) {
      engine.NotifyApplicationPause(true);
      // Far longer than the whole video, so a countdown that did not stop would certainly finish
      // here.
      Seconds(10.0);
      events.push_back(sdks->overlay().fullScreenShowing() ? "still up" : "gone");
      engine.NotifyApplicationPause(false);
      Seconds(0.5);
      events.push_back(sdks->overlay().fullScreenShowing() ? "still up" : "gone");
    }
    Seconds(1.2);
    // The ad may already be gone, so the tap depends on what is on screen.
    if (sdks->overlay().fullScreenShowing()) Tap("OnClickAdClose");
    Seconds(afterShow);
    return events;
  }
  // Hides the fixture's member of the same name. It goes on collecting after Play returns its
  // copy, which lets a test wait for late events.
  std::vector<std::string> events;
  bool subscribed = false;
};

TEST_F(RewardedFaultSdkTest, EachFaultOfTheSimulationFileShowsInTheEvents) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Play(R"({"latency": 0})", 0.1), (V{"reward", "hidden"}));
  EXPECT_EQ(Play(R"({"latency": 0, "duplicateCallbacks": true})", 0.1),
            (V{"reward", "reward", "hidden", "hidden"}));
  EXPECT_EQ(Play(R"({"latency": 0, "rewardAfterClose": true})", 0.1), (V{"hidden", "reward"}));
  EXPECT_EQ(Play(R"({"latency": 0, "lateRewardSeconds": 3})", 2.5), (V{"hidden"}));
  // With the 2.5 s already waited this makes 3.5 s since the close, past the delay of 3. The
  // member is read below, as the returned list was copied too early.
  Seconds(1.0);
  EXPECT_EQ(events, (V{"hidden", "reward"})) << "three seconds after the close";
  // Play waits 0.5 s for the load, longer than this latency of 0.1 s, so it is the missing answer
  // and not slowness that leaves the ad not ready.
  EXPECT_EQ(Play(R"({"latency": 0.1, "loadNeverAnswers": true})", 0.1), (V{"not ready"}));
}

TEST_F(RewardedFaultSdkTest, ARewardedCountdownStandsStillWhileTheAppIsInTheBackground) {
  using V = std::vector<std::string>;
  // A second of the video before the app left, then 0.5 s back: not yet earned; then the rest.
  EXPECT_EQ(Play(R"({"latency": 0})", 0.1, true), (V{"still up", "still up", "reward", "hidden"}));
  // An SDK that counts on while the player is away earns the reward in their absence.
  EXPECT_EQ(Play(R"({"latency": 0, "countsInBackground": true})", 0.1, true),
            (V{"reward", "still up", "still up", "hidden"}));
}
