/*
 * Declares a network that is its own listener for the SDK's start, load and show events. ShowInste
 * and ShowReward just begin a show and return; the result comes later through OnShowComplete or
 * OnShowFailure.
 */
#pragma once

#include <string>

#include "My/Script/AdsMng/AdsNetwork.h"
#include "engine/sdk/VideoAds.h"

// Network C: a video network with one interstitial and one rewarded placement. Its loaded flags
// follow the SDK's events; a shown placement must be loaded again.
class AdsNetworkC : public AdsNetwork,
                    public engine::sdk::VideoAdsInitializationListener,
                    public engine::sdk::VideoAdsLoadListener,
                    public engine::sdk::VideoAdsShowListener {
 public:
  // Loads wait for this flag, and InitializeAds does nothing once it is true.
  bool isInitComplete = false;
  // Raised by OnAdLoaded; lowered by a failed load or when the show starts.
  bool isLoadedInste = false;
  bool isLoadedReward = false;
  std::string gameID;
  std::string unitIDInste, unitIDReward;
  bool isTestMode = false;

  void Awake() override;

  // Needs Awake first, which fills the game id and test mode passed to the SDK.
  void InitializeAds() override;
  void LoadInste() override;
  bool ShowInste() override;
  void LoadReward() override;
  bool ShowReward() override;
  // Answers from the flag alone, without asking the SDK.
  bool IsRewardAdsReady() const override { return isLoadedReward; }

  void OnInitializationComplete() override { isInitComplete = true; }
  void OnInitializationFailed(const std::string& message) override;
  void OnAdLoaded(const std::string& placementId) override;
  void OnAdFailedToLoad(const std::string& placementId, const std::string& message) override;
  void OnShowFailure(const std::string& placementId, const std::string& message) override;
  void OnShowStart(const std::string& placementId) override;
  void OnShowComplete(const std::string& placementId, engine::sdk::ShowCompletionState state) override;
};
