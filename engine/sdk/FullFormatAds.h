#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/SdkEvent.h"

namespace engine::sdk {

class SdkRuntime;

// Network A: a full-format ad SDK. Banner views (adaptive or custom-sized, at the bottom or at
// a point), interstitials, rewarded ads and launch ads, and the app's background/foreground
// notifications. Every event is delivered on the main thread at a frame boundary.

struct AdRequest {
  std::vector<std::string> keywords;
};

struct AdError {
  std::string message;
};

// A banner size in dp.
struct AdSize {
  float width = 0;
  float height = 0;
  bool adaptive = false;

  // The anchored adaptive size for the current orientation at a width: 15 % of the width,
  // at least 50 and at most 90 dp high.
  static AdSize AnchoredAdaptive(float widthDp);
  static AdSize Custom(float widthDp, float heightDp) { return {widthDp, heightDp, false}; }
  // The screen's width in dp.
  static float FullWidth();
};

enum class AdPosition { Bottom };

class FullFormatAds {
 public:
  explicit FullFormatAds(SdkRuntime& runtime) : runtime_(runtime) {}

  // Null while no SDK runtime is up.
  static FullFormatAds* Current();

  // Events always arrive on the main thread here; the flag is kept because the app asks for it.
  void SetRaiseAdEventsOnMainThread(bool onMainThread) { eventsOnMainThread_ = onMainThread; }
  bool raiseAdEventsOnMainThread() const { return eventsOnMainThread_; }
  // Every call asks again; completion comes after the network's start-up latency (or never
  // when its start-up fails).
  void Initialize(std::function<void()> onComplete);
  void SetRequestConfiguration(std::vector<std::string> testDeviceIds) {
    testDeviceIds_ = std::move(testDeviceIds);
  }
  int initializeCalls() const { return initializeCalls_; }
  bool initialized() const { return initialized_; }
  const std::vector<std::string>& testDeviceIds() const { return testDeviceIds_; }

  // true = foreground, false = background.
  SdkEvent<bool>& AppStateChanged();

  SdkRuntime& runtime() { return runtime_; }

 private:
  SdkRuntime& runtime_;
  bool eventsOnMainThread_ = false;
  bool initialized_ = false;
  int initializeCalls_ = 0;
  std::vector<std::string> testDeviceIds_;
};

// A banner view: made hidden or shown, it draws once an ad has loaded into it.
class BannerAdView {
 public:
  // Along the bottom edge at full width.
  BannerAdView(std::string unitId, AdSize size, AdPosition position);
  // With its top-left corner at (x, y) dp from the top-left of the screen.
  BannerAdView(std::string unitId, AdSize size, int x, int y);
  ~BannerAdView();
  BannerAdView(const BannerAdView&) = delete;
  BannerAdView& operator=(const BannerAdView&) = delete;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

  SdkEvent<> OnBannerAdLoaded;
  SdkEvent<AdError> OnBannerAdLoadFailed;

  const std::string& unitId() const { return unitId_; }
  const AdSize& size() const { return size_; }
  bool bottom() const { return bottom_; }
  int x() const { return x_; }
  int y() const { return y_; }
  bool loaded() const { return viewId_ != 0; }
  bool visible() const { return shown_ && viewId_ != 0; }
  const std::vector<std::string>& lastKeywords() const { return keywords_; }
  // The overlay's view, 0 before an ad has loaded.
  int overlayViewId() const { return viewId_; }

 private:
  std::string unitId_;
  AdSize size_;
  bool bottom_ = true;
  int x_ = 0, y_ = 0;
  bool shown_ = true;
  bool destroyed_ = false;
  int viewId_ = 0;
  std::vector<std::string> keywords_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

// What interstitials, rewarded ads and launch ads share: one show per ad, and its events.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;

  // Loaded, not yet shown and not destroyed.
  bool CanShowAd() const { return !shown_ && !destroyed_; }
  void Destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }
  const std::string& unitId() const { return unitId_; }
  const std::vector<std::string>& keywords() const { return keywords_; }

  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdImpressionRecorded;
  SdkEvent<> OnAdFullScreenContentClosed;
  SdkEvent<AdError> OnAdFullScreenContentFailed;

 protected:
  FullScreenAd(std::string unitId, std::vector<std::string> keywords, std::string kind, int creative)
      : unitId_(std::move(unitId)),
        keywords_(std::move(keywords)),
        kind_(std::move(kind)),
        creative_(creative) {}
  void Present(std::function<void()> onRewardEarned);

  // A loaded ad of type T after the network's latency, or an error when the load does not fill.
  template <class T>
  static void LoadFor(const std::string& kind, const std::string& unitId, const AdRequest& request,
                      std::function<void(std::shared_ptr<T>, std::optional<AdError>)> completion);

 private:
  std::string unitId_;
  std::vector<std::string> keywords_;
  std::string kind_;
  int creative_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  static void Load(const std::string& unitId, const AdRequest& request, LoadCallback completion);
  void Show() { Present(nullptr); }

  InterstitialAd(std::string unitId, std::vector<std::string> keywords, int creative)
      : FullScreenAd(std::move(unitId), std::move(keywords), "interstitial", creative) {}
};

class RewardedAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
  static void Load(const std::string& unitId, const AdRequest& request, LoadCallback completion);
  // `onRewardEarned` runs when the video has been watched to its end.
  void Show(std::function<void()> onRewardEarned) { Present(std::move(onRewardEarned)); }

  RewardedAd(std::string unitId, std::vector<std::string> keywords, int creative)
      : FullScreenAd(std::move(unitId), std::move(keywords), "rewarded", creative) {}
};

// The ad shown when the app comes back to the front.
class LaunchAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<LaunchAd>, std::optional<AdError>)>;
  static void Load(const std::string& unitId, const AdRequest& request, LoadCallback completion);
  void Show() { Present(nullptr); }

  LaunchAd(std::string unitId, std::vector<std::string> keywords, int creative)
      : FullScreenAd(std::move(unitId), std::move(keywords), "launch", creative) {}
};

}  // namespace engine::sdk
