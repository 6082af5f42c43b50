#pragma once

#include <optional>
#include <string>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/AdsMng/AdsNetworkA.h"
#include "PauseResultFixture.h"
#include "engine/sdk/PreferencesPlugin.h"
#include "engine/sdk/SdkRuntime.h"

// The panels' base scene with the networks on the SDK stand-ins, on settings the test shapes.
class AdsTest : public PanelTest {
 protected:
  AdsTest() {
    BuildSettings s = BuildSettings::Current();
    s.SharedPrefsHelperClass = engine::sdk::PreferencesPlugin::ClassName;
    s.AdIdsOther.cGameID = "1234567";
    s.AdIdsOther.cUnitIDInste = "Interstitial_Test";
    s.AdIdsOther.cUnitIDReward = "Rewarded_Test";
    BuildSettings::Set(s);
    std::string error;
    sdks.emplace(engine, dir,
                 *engine::sdk::SdkSettings::Parse(R"({
        "rewardedWatchSeconds": 2, "interstitialCloseDelaySeconds": 0.5,
        "networks": {"A": {"initLatency": 0.1, "banner": {"latency": 0.1}, "rect": {"latency": 0.1},
                           "interstitial": {"latency": 0.1}, "rewarded": {"latency": 0.1},
                           "launch": {"latency": 0.1}},
                     "B": {"initLatency": 0.1, "interstitial": {"fill": "no"}, "rewarded": {"fill": "no"}},
                     "C": {"initLatency": 0.1, "interstitial": {"fill": "no"}, "rewarded": {"fill": "no"}}}})",
                                                  error));
  }
  ~AdsTest() override { sdks.reset(); }

  // Boots, then starts the networks as the application manager does once consent allows.
  // Keep times as the shipped configuration has them: a file without them keeps nothing.
  void BootWithNetworks(const std::string& config = R"({"adBannerReloadSec": 300, "adRectReloadSec": 300})") {
    Boot();
    ads = AdsManager::Instance();
    a = ads->adsNetworkA;
    ASSERT_TRUE(a && ads->adsNetworkB && ads->adsNetworkC);
    ASSERT_TRUE(AppManager::Instance()->WebConfig()->ApplyConfigText(config));
    ads->InitializeAdSDKs();
    RunRealSeconds(0.5);
    ASSERT_TRUE(a->isInitialized);
  }
  // Presses the named UI object when it is up; false when it is not.
  bool Press(const std::string& name) {
    if (!events.LocateActiveUi(name)) return false;
    Tap(name);
    return true;
  }
  // The device's calendar jumps ahead (a long wait without thousands of frames).
  void Jump(double seconds) {
    engine::ManualClock& clock = *engine.manualClock();
    clock.SetLocalStart(
        engine::DateTime{clock.LocalNow().ticks - clock.NowNanos() / 100}.AddSeconds(seconds));
    Frames(1);
  }

  std::optional<engine::sdk::SdkRuntime> sdks;
  AdsManager* ads = nullptr;
  AdsNetworkA* a = nullptr;
};

