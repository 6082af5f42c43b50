/*
 * Plays the part of ad network B, where the game holds no ad objects but names a unit id and
 * listens to shared events. Each pair of unit id and rewarded flag has its own state, going from
 * None through Loading to Ready, then Showing, and back to None on closing or when a load doesn't
 * fill. Loads do nothing until InitializeSdk has completed.
 */
#include "engine/sdk/MediationAds.h"

#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {
namespace {
constexpr const char* Network = "B";
}

MediationAds* MediationAds::Current() {
  SdkRuntime* r = SdkRuntime::Current();
  return r ? &r->networkB() : nullptr;
}

void MediationAds::InitializeSdk() {
  ++initializeCalls_;
  const NetworkBehaviour& b = runtime_.settings().Network(Network);
  if (b.initFails) return;
  runtime_.Post(b.initLatencySec, [this] {
    // Several calls may be pending at once; only the first to complete raises the event.
    if (initialized_) return;
    initialized_ = true;
    OnSdkInitialized.Invoke();
  });
}

// Looks up without inserting, so asking about an unknown unit doesn't create an entry.
const MediationAds::Unit* MediationAds::Find(const std::string& unitId, bool rewarded) const {
  auto it = units_.find({unitId, rewarded});
  return it == units_.end() ? nullptr : &it->second;
}

bool MediationAds::IsLoading(const std::string& unitId, bool rewarded) const {
  const Unit* u = Find(unitId, rewarded);
  return u && u->state == UnitState::Loading;
}

bool MediationAds::IsReady(const std::string& unitId, bool rewarded) const {
  const Unit* u = Find(unitId, rewarded);
  return initialized_ && u && u->state == UnitState::Ready;
}

// A load that doesn't fill raises no event; the unit just returns to None, and the game learns the
// outcome from IsLoading and IsReady.
void MediationAds::Load(const std::string& unitId, bool rewarded) {
  if (!initialized_) return;
  Unit& u = units_[{unitId, rewarded}];
  if (u.state != UnitState::None) return;  // loading, ready or on screen: one ad per unit
  u.state = UnitState::Loading;
  const AdFormat format = rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
  const bool fills = runtime_.NextFill(Network, format);
  const int creative = runtime_.NextCreativeNumber(Network);
  if (runtime_.settings().Network(Network).Format(format).loadNeverAnswers) return;  // stays loading
  runtime_.Post(runtime_.LoadLatency(Network, format), [this, unitId, rewarded, fills, creative] {
    Unit& unit = units_[{unitId, rewarded}];
    if (unit.state != UnitState::Loading) return;
    unit.state = fills ? UnitState::Ready : UnitState::None;
    unit.creative = creative;
  });
}

// Problems are posted to the display-failed event of the matching kind rather than returned, so
// the caller hears of them after this call.
void MediationAds::Show(const std::string& unitId, bool rewarded) {
  auto& failed = rewarded ? OnRewardedDisplayFailed : OnInterstitialDisplayFailed;
  if (!IsReady(unitId, rewarded)) {
    runtime_.Post(0.0, [&failed, unitId] { failed.Invoke(unitId); });
    return;
  }
  Unit& u = units_[{unitId, rewarded}];
  const SdkSettings& s = runtime_.settings();
  const FormatBehaviour& b = s.Network(Network).Format(rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
  AdOverlay::FullScreen ad;
  ad.kind = rewarded ? "rewarded" : "interstitial";
  ad.creative = Creative::House(Network, u.creative);
  ad.rewarded = rewarded;
  ad.watchSeconds = s.rewardedWatchSeconds;
  ad.closeDelaySeconds = s.interstitialCloseDelaySeconds;
  ad.completes = b.completes;
  ad.countsInBackground = b.countsInBackground;
  // Tells onClosed whether the video reached its end, so that a reward due after closing is posted
  // only for a watched ad.
  auto watchedToEnd = std::make_shared<bool>(false);
  auto reward = [this, unitId] { OnRewardedReceivedReward.Invoke(unitId); };
  if (rewarded)
    ad.onRewardEarned = [this, b, reward, watchedToEnd] {
      *watchedToEnd = true;
      if (!b.RewardAfterClose()) runtime_.PostShowEvent(b, 0.0, reward);
    };
  ad.onClosed = [this, b, unitId, rewarded, reward, watchedToEnd](bool) {
    // Freed before the hidden event is posted, so a listener can call Load for the same unit
    // straight away.
    units_[{unitId, rewarded}].state = UnitState::None;
    auto& hidden = rewarded ? OnRewardedHidden : OnInterstitialHidden;
    runtime_.PostShowEvent(b, 0.0, [&hidden, unitId] { hidden.Invoke(unitId); });
    if (*watchedToEnd && b.RewardAfterClose()) runtime_.PostShowEvent(b, b.lateRewardSeconds, reward);
  };
  // On refusal the unit stays Ready and its ad can be shown later without a new load.
  if (!runtime_.overlay().ShowFullScreen(std::move(ad))) {
    runtime_.Post(0.0, [&failed, unitId] { failed.Invoke(unitId); });
    return;
  }
  // Until the ad closes, IsReady is false and Load leaves the unit alone.
  u.state = UnitState::Showing;
}

}  // namespace engine::sdk
