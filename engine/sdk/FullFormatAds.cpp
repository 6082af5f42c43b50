/*
 * Plays the part of ad network A: banner views that live in the overlay, and full-screen ads that
 * are loaded, shown once and then spent. A load settles at the call whether it fills and posts the
 * outcome after the format's latency. Full-screen ads share LoadFor and Present, with the kind
 * string choosing the format's behaviour and the overlay reporting back through callbacks. Posted
 * work may outlive the object it concerns, so banners and ads are guarded by weak pointers.
 */
#include "engine/sdk/FullFormatAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {
namespace {
constexpr const char* Network = "A";

// Any kind other than "rewarded" and "launch" counts as an interstitial, so a new kind needs its
// own line here.
AdFormat FormatOf(const std::string& kind) {
  if (kind == "rewarded") return AdFormat::Rewarded;
  if (kind == "launch") return AdFormat::LaunchAd;
  return AdFormat::Interstitial;
}
}  // namespace

// The height is rounded first and then clamped: 360 dp wide gives 54, 300 gives 45 and so 50, 800
// gives 120 and so 90.
AdSize AdSize::AnchoredAdaptive(float widthDp) {
  return {widthDp, std::clamp(std::round(widthDp * 0.15f), 50.0f, 90.0f), true};
}

float AdSize::FullWidth() {
  return static_cast<float>(Screen::width()) / AdOverlay::PixelsPerDp();
}

FullFormatAds* FullFormatAds::Current() {
  SdkRuntime* r = SdkRuntime::Current();
  return r ? &r->networkA() : nullptr;
}

// Counts every call, including those whose start-up fails. On failure onComplete is dropped
// without being called, so callers can't wait on it without a limit of their own.
void FullFormatAds::Initialize(std::function<void()> onComplete) {
  ++initializeCalls_;
  const NetworkBehaviour& b = runtime_.settings().Network(Network);
  if (b.initFails) return;
  runtime_.Post(b.initLatencySec, [this, onComplete = std::move(onComplete)] {
    initialized_ = true;
    if (onComplete) onComplete();
  });
}

SdkEvent<bool>& FullFormatAds::AppStateChanged() {
  return runtime_.appStateChanged();
}

// ==== Banner views ====

BannerAdView::BannerAdView(std::string unitId, AdSize size, AdPosition)
    : unitId_(std::move(unitId)), size_(size), bottom_(true) {}

BannerAdView::BannerAdView(std::string unitId, AdSize size, int x, int y)
    : unitId_(std::move(unitId)), size_(size), bottom_(false), x_(x), y_(y) {}

BannerAdView::~BannerAdView() {
  Destroy();
}

// May be called again to refresh the banner. The view is replaced only when the new ad fills, so
// after a "no fill" the previous ad stays up.
void BannerAdView::LoadAd(const AdRequest& request) {
  SdkRuntime* runtime = SdkRuntime::Current();
  if (!runtime || destroyed_) return;
  keywords_ = request.keywords;
  const AdFormat format = bottom_ ? AdFormat::Banner : AdFormat::Rect;
  const bool fills = runtime->NextFill(Network, format);
  // The view may be deleted before the latency has passed. life_ dies with it, so the expired
  // check has to come before any member is read.
  std::weak_ptr<bool> life = life_;
  runtime->Post(runtime->LoadLatency(Network, format), [this, life, fills, runtime] {
    if (life.expired() || destroyed_) return;
    if (!fills) {
      OnBannerAdLoadFailed.Invoke(AdError{"no fill"});
      return;
    }
    AdOverlay& overlay = runtime->overlay();
    if (viewId_) overlay.DestroyView(viewId_);
    AdOverlay::ViewPlacement p;
    p.bottom = bottom_;
    p.x = static_cast<float>(x_);
    p.y = static_cast<float>(y_);
    p.width = size_.width;
    p.height = size_.height;
    viewId_ = overlay.CreateView(bottom_ ? "AdBanner" : "AdRect", p,
                                 Creative::House(Network, runtime->NextCreativeNumber(Network)));
    // Show or Hide may have been called before there was a view; they record the wish in shown_,
    // and it is applied to the new view here.
    overlay.SetViewShown(viewId_, shown_);
    OnBannerAdLoaded.Invoke();
  });
}

void BannerAdView::Show() {
  shown_ = true;
  if (SdkRuntime* r = SdkRuntime::Current(); r && viewId_) r->overlay().SetViewShown(viewId_, true);
}

void BannerAdView::Hide() {
  shown_ = false;
  if (SdkRuntime* r = SdkRuntime::Current(); r && viewId_) r->overlay().SetViewShown(viewId_, false);
}

// Final: later loads return early and a pending one is ignored. Clearing viewId_ makes a second
// call, such as the one from the destructor, leave the overlay alone.
void BannerAdView::Destroy() {
  destroyed_ = true;
  if (SdkRuntime* r = SdkRuntime::Current(); r && viewId_) r->overlay().DestroyView(viewId_);
  viewId_ = 0;
}

// ==== Full-screen ads ====

template <class T>
void FullScreenAd::LoadFor(const std::string& kind, const std::string& unitId, const AdRequest& request,
                           std::function<void(std::shared_ptr<T>, std::optional<AdError>)> completion) {
  SdkRuntime* runtime = SdkRuntime::Current();
  // Without a runtime there is nothing to post on, so this error alone reaches the caller before
  // Load returns.
  if (!runtime) {
    if (completion) completion(nullptr, AdError{"the ad SDK is not running"});
    return;
  }
  const AdFormat format = FormatOf(kind);
  const bool fills = runtime->NextFill(Network, format);
  const int creative = runtime->NextCreativeNumber(Network);
  // Checked after the fill and creative number have been drawn, so a load that never answers still
  // uses them up.
  if (runtime->settings().Network(Network).Format(format).loadNeverAnswers) return;
  runtime->Post(runtime->LoadLatency(Network, format),
                [fills, creative, unitId, keywords = request.keywords, completion = std::move(completion)] {
                  if (!completion) return;
                  if (!fills) {
                    completion(nullptr, AdError{"no fill"});
                    return;
                  }
                  // The ad has to be owned by a shared_ptr, because Present takes a weak pointer
                  // to it.
                  completion(std::make_shared<T>(unitId, keywords, creative), std::nullopt);
                });
}

void InterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback completion) {
  LoadFor<InterstitialAd>("interstitial", unitId, request, std::move(completion));
}

void RewardedAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback completion) {
  LoadFor<RewardedAd>("rewarded", unitId, request, std::move(completion));
}

void LaunchAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback completion) {
  LoadFor<LaunchAd>("launch", unitId, request, std::move(completion));
}

void FullScreenAd::Present(std::function<void()> onRewardEarned) {
  SdkRuntime* runtime = SdkRuntime::Current();
  if (!runtime) return;
  // The ad's own events go through this weak pointer and are lost if the game lets go of the ad.
  // The reward callback is held separately and still runs.
  std::weak_ptr<FullScreenAd> self = weak_from_this();
  auto fail = [runtime, self](const char* why) {
    runtime->Post(0.0, [self, why] {
      if (auto ad = self.lock()) ad->OnAdFullScreenContentFailed.Invoke(AdError{why});
    });
  };
  if (!CanShowAd()) {
    fail(destroyed_ ? "the ad was destroyed" : "the ad was shown already");
    return;
  }
  const SdkSettings& s = runtime->settings();
  const FormatBehaviour& b = s.Network(Network).Format(FormatOf(kind_));
  AdOverlay::FullScreen ad;
  ad.kind = kind_;
  ad.creative = Creative::House(Network, creative_);
  ad.rewarded = kind_ == "rewarded";
  ad.watchSeconds = s.rewardedWatchSeconds;
  ad.closeDelaySeconds = s.interstitialCloseDelaySeconds;
  ad.completes = b.completes;
  ad.countsInBackground = b.countsInBackground;
  // The reward is told when the video ends, or (a faulty SDK) only once the ad has closed.
  auto earned = std::make_shared<std::function<void()>>(std::move(onRewardEarned));
  // Shared by the two overlay callbacks: the first notes that the video ended, the second reads it
  // to decide on a late reward. It stays false when no reward callback was given.
  auto watchedToEnd = std::make_shared<bool>(false);
  if (*earned)
    ad.onRewardEarned = [runtime, b, earned, watchedToEnd] {
      *watchedToEnd = true;
      if (!b.RewardAfterClose()) runtime->PostShowEvent(b, 0.0, *earned);
    };
  // The closed event is posted before any late reward, which waits a further lateRewardSeconds.
  // The behaviour is captured by value, so the ad keeps the settings it was shown with.
  ad.onClosed = [runtime, b, self, earned, watchedToEnd](bool) {
    runtime->PostShowEvent(b, 0.0, [self] {
      if (auto a = self.lock()) a->OnAdFullScreenContentClosed.Invoke();
    });
    if (*watchedToEnd && *earned && b.RewardAfterClose()) runtime->PostShowEvent(b, b.lateRewardSeconds, *earned);
  };
  if (!runtime->overlay().ShowFullScreen(std::move(ad))) {
    fail("another full-screen ad is showing");
    return;
  }
  // Set only once the overlay has accepted the ad, so one refused because another was showing can
  // be presented again.
  shown_ = true;
  runtime->PostShowEvent(b, 0.0, [self] {
    if (auto a = self.lock()) {
      a->OnAdFullScreenContentOpened.Invoke();
      a->OnAdImpressionRecorded.Invoke();
    }
  });
}

}  // namespace engine::sdk
