/*
 * Plays the part of a video-ad network inside the app: start-up, fills, delays and rewards follow
 * the SdkRuntime's settings, and ads appear on its overlay. The calls go Initialize, Load, Show,
 * and each placement's state is kept by id between the last two. Answers go through Deliver, which
 * posts them to the runtime instead of calling the listener directly. Initialisation and load
 * results are stored inside those posted calls, so they take effect when the answer arrives, not
 * when the request returns.
 */
#include "engine/sdk/VideoAds.h"

#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {
namespace {
constexpr const char* Network = "C";

// Runs `call` on the listener at the next frame boundary (after `delay`), if it still exists.
template <class L, class F>
void Deliver(SdkRuntime& runtime, double delay, L* listener, F call, const FormatBehaviour* behaviour = nullptr) {
  // With a null listener nothing is posted and `call` never runs.
  if (!listener) return;
  // Taken while the listener is known to exist; the raw pointer is used later only if this has not
  // expired.
  std::weak_ptr<void> life = listener->life();
  auto event = [life, listener, call] {
    if (!life.expired()) call(*listener);
  };
  // Only the start and completion of a show pass a behaviour; failures and loads use the plain
  // post.
  if (behaviour) {
    runtime.PostShowEvent(*behaviour, delay, event);
  } else {
    runtime.Post(delay, event);
  }
}
}  // namespace

VideoAds* VideoAds::Current() {
  SdkRuntime* r = SdkRuntime::Current();
  return r ? &r->networkC() : nullptr;
}

// Searching backwards from position 0 can match only at the start: "Rewarded_1" counts,
// "MyRewarded" doesn't. Case matters.
bool VideoAds::IsRewardedPlacement(const std::string& placementId) {
  return placementId.rfind("Rewarded", 0) == 0;
}

// Uses the same "category.key" joining as SetMetaData. A missing entry and one stored empty look
// alike.
std::string VideoAds::MetaData(const std::string& category, const std::string& key) const {
  auto it = metaData_.find(category + "." + key);
  return it == metaData_.end() ? std::string() : it->second;
}

bool VideoAds::IsLoaded(const std::string& placementId) const {
  auto it = placements_.find(placementId);
  return it != placements_.end() && it->second.loaded;
}

void VideoAds::Initialize(const std::string& gameId, bool testMode,
                          VideoAdsInitializationListener* listener) {
  gameId_ = gameId;
  testMode_ = testMode;
  const NetworkBehaviour& b = runtime_.settings().Network(Network);
  // An empty game id fails just as the setting does, after the same latency.
  const bool fails = b.initFails || gameId.empty();
  Deliver(runtime_, b.initLatencySec, listener, [this, fails](VideoAdsInitializationListener& l) {
    // Until this runs, Load answers "not initialised".
    initialized_ = !fails;
    if (fails) {
      l.OnInitializationFailed("the video-ad network did not start");
    } else {
      l.OnInitializationComplete();
    }
  });
}

void VideoAds::Load(const std::string& placementId, VideoAdsLoadListener* listener) {
  if (!initialized_) {
    Deliver(runtime_, 0.0, listener,
            [placementId](VideoAdsLoadListener& l) { l.OnAdFailedToLoad(placementId, "not initialised"); });
    return;
  }
  Placement& p = placements_[placementId];
  // A second load during the first is dropped, and its listener gets no answer.
  if (p.loading) return;
  p.loading = true;
  const AdFormat format = IsRewardedPlacement(placementId) ? AdFormat::Rewarded : AdFormat::Interstitial;
  // Fill and creative are drawn at the request, so they follow the order of Load calls even when
  // answers arrive in another order. They are drawn for a load that never answers too.
  const bool fills = runtime_.NextFill(Network, format);
  const int creative = runtime_.NextCreativeNumber(Network);
  if (runtime_.settings().Network(Network).Format(format).loadNeverAnswers) return;  // stays loading
  Deliver(runtime_, runtime_.LoadLatency(Network, format), listener,
          [this, placementId, fills, creative](VideoAdsLoadListener& l) {
            Placement& placement = placements_[placementId];
            // State is updated before the listener hears of it, so OnAdLoaded may call Show at
            // once. A load without a fill also clears an ad loaded earlier.
            placement.loading = false;
            placement.loaded = fills;
            placement.creative = creative;
            if (fills) {
              l.OnAdLoaded(placementId);
            } else {
              l.OnAdFailedToLoad(placementId, "no fill");
            }
          });
}

void VideoAds::Show(const std::string& placementId, VideoAdsShowListener* listener) {
  auto it = placements_.find(placementId);
  if (it == placements_.end() || !it->second.loaded) {
    Deliver(runtime_, 0.0, listener,
            [placementId](VideoAdsShowListener& l) { l.OnShowFailure(placementId, "not loaded"); });
    return;
  }
  const bool rewarded = IsRewardedPlacement(placementId);
  const SdkSettings& s = runtime_.settings();
  const FormatBehaviour& b = s.Network(Network).Format(rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
  AdOverlay::FullScreen ad;
  ad.kind = rewarded ? "rewarded" : "interstitial";
  ad.creative = Creative::House(Network, it->second.creative);
  // Every video of this network can be skipped; an interstitial's skip is its close button.
  ad.rewarded = rewarded;
  ad.watchSeconds = s.rewardedWatchSeconds;
  ad.closeDelaySeconds = s.interstitialCloseDelaySeconds;
  ad.completes = b.completes;
  ad.countsInBackground = b.countsInBackground;
  // Without a listener this is an empty weak_ptr, which counts as expired, so `onClosed` returns
  // at once.
  std::weak_ptr<void> life = listener ? listener->life() : std::weak_ptr<void>();
  // The completion carries the reward; a late SDK tells it some seconds after the ad has gone.
  ad.onClosed = [this, b, placementId, listener, life, rewarded](bool watched) {
    if (life.expired()) return;
    // An interstitial reports Completed however it was closed; a rewarded video does so only if
    // watched, else Skipped.
    const ShowCompletionState state =
        !rewarded || watched ? ShowCompletionState::Completed : ShowCompletionState::Skipped;
    // Only a watched rewarded video waits `lateRewardSeconds`; the rest report at the next frame
    // boundary. `b` was captured by copy, so the values are those in force at Show.
    Deliver(
        runtime_, rewarded && watched ? b.lateRewardSeconds : 0.0, listener,
        [placementId, state](VideoAdsShowListener& l) { l.OnShowComplete(placementId, state); }, &b);
  };
  // On refusal the placement stays loaded and can be shown later without another Load.
  if (!runtime_.overlay().ShowFullScreen(std::move(ad))) {
    Deliver(runtime_, 0.0, listener, [placementId](VideoAdsShowListener& l) {
      l.OnShowFailure(placementId, "another full-screen ad is showing");
    });
    return;
  }
  it->second.loaded = false;  // a shown placement must be loaded again
  Deliver(
      runtime_, 0.0, listener, [placementId](VideoAdsShowListener& l) { l.OnShowStart(placementId); }, &b);
}

}  // namespace engine::sdk
