#pragma once

#include <memory>
#include <string>
#include <vector>

#include "My/Script/AdsMng/AdsNetwork.h"
#include "engine/core/DateTime.h"

namespace engine::sdk {
class BannerAdView;
class InterstitialAd;
class RewardedAd;
}  // namespace engine::sdk

// Network A: banners at the bottom, the rectangle ad over its placeholder, interstitials,
// rewarded ads and (through the launch-ad manager) launch ads; it also hears when the app goes
// to the background and comes back.
class AdsNetworkA : public AdsNetwork {
 public:
  // Every request carries this one keyword.
  static constexpr const char* Keyword = "game";

  bool isInitialized = false;
  std::vector<std::string> testDeviceIds;
  std::string unitIDBanner, unitIDRect, unitIDInste, unitIDReward;
  std::unique_ptr<engine::sdk::BannerAdView> bannerView;
  bool isLoadedBanner = false;
  engine::DateTime dtExpireTimeBanner;
  std::unique_ptr<engine::sdk::BannerAdView> rectView;
  bool isLoadedRect = false;
  engine::DateTime dtExpireTimeRect;
  std::shared_ptr<engine::sdk::InterstitialAd> insteAd;
  bool isInsteOpened = false;
  std::shared_ptr<engine::sdk::RewardedAd> rewardAd;
  bool isRewardOpened = false;
  bool isSuccessReward = false;
  engine::DateTime sleepingTime;

  AdsNetworkA();
  ~AdsNetworkA() override;

  void Awake() override;
  void OnDestroy() override;

  void InitializeAds() override;
  void LoadBanner();
  bool ShowBanner() override;
  void LoadRect();
  bool ShowRect() override;
  void HideAds();
  void LoadInste() override;
  bool ShowInste() override;
  void LoadReward() override;
  bool ShowReward() override;
  bool IsRewardAdsReady() const override;
  void LoadLaunchAd();
  // true = the app came back to the foreground.
  void OnAppStateChanged(bool foreground);

  void DestroyBannerView();
  void DestroyRectView();
  void DestroyInste();
  void DestroyReward();

  // The rectangle ad's placement in dp, as LoadRect computes it (tests and the dump).
  struct RectPlacement {
    int x = 0, y = 0, width = 0, height = 0;
  };
  static RectPlacement RectPlacementFor(float x, float y, float width, float height, bool iOS,
                                        float nativeScale, float screenHeight, float safeAreaY,
                                        float safeAreaHeight);

 private:
  // Takes the new banner or rectangle view, follows its load and hides it until it is shown.
  void StartView(std::unique_ptr<engine::sdk::BannerAdView> view, bool rect);

  int appStateHandler_ = 0;
};
