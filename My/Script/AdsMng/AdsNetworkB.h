#pragma once

#include <string>

#include "My/Script/AdsMng/AdsNetwork.h"

// Network B: a mediation network for interstitials and rewarded ads. After its start it keeps
// one rewarded ad loading or loaded at all times.
class AdsNetworkB : public AdsNetwork {
 public:
  bool isInitCalled = false;
  bool isInitComplete = false;
  bool isBannerLoaded = false;
  bool isMRecLoaded = false;
  bool isRecievedReward = false;
  std::string sdkKey;
  std::string unitIDBanner, unitIDInste, unitIDReward, unitIDMrec;

  void Awake() override;

  void InitializeAds() override;
  bool ShowBanner() override;
  bool ShowRect() override;
  void LoadInste() override;
  bool ShowInste() override;
  void LoadReward() override;
  bool ShowReward() override;
  bool IsRewardAdsReady() const override;
  bool IsInsteReady() const;

 private:
  void OnInitialized();
};
