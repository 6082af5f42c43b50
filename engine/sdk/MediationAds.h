#pragma once

#include <map>
#include <string>

#include "engine/sdk/SdkEvent.h"

namespace engine::sdk {

class SdkRuntime;

// Network B: a mediation SDK. Interstitials and rewarded ads by ad-unit id, banners and medium
// rectangles, privacy flags set before start-up. Every event is delivered on the main thread at
// a frame boundary; unit events carry the ad-unit id.
class MediationAds {
 public:
  explicit MediationAds(SdkRuntime& runtime) : runtime_(runtime) {}

  static MediationAds* Current();

  void SetSdkKey(std::string key) { sdkKey_ = std::move(key); }
  void SetDoNotSell(bool doNotSell) { doNotSell_ = doNotSell; }
  void SetHasUserConsent(bool consent) { hasUserConsent_ = consent; }
  // OnSdkInitialized follows after the network's start-up latency, unless its start-up fails.
  void InitializeSdk();

  void LoadInterstitial(const std::string& unitId) { Load(unitId, false); }
  bool IsInterstitialReady(const std::string& unitId) const { return IsReady(unitId, false); }
  void ShowInterstitial(const std::string& unitId) { Show(unitId, false); }
  void LoadRewardedAd(const std::string& unitId) { Load(unitId, true); }
  bool IsRewardedAdReady(const std::string& unitId) const { return IsReady(unitId, true); }
  void ShowRewardedAd(const std::string& unitId) { Show(unitId, true); }
  // A banner or medium rectangle shows only once one was created and loaded for the unit;
  // nothing here creates them, so these draw nothing.
  void ShowBanner(const std::string& unitId) { (void)unitId; }
  void ShowMRec(const std::string& unitId) { (void)unitId; }

  SdkEvent<> OnSdkInitialized;
  SdkEvent<std::string> OnInterstitialDisplayFailed, OnInterstitialHidden;
  SdkEvent<std::string> OnRewardedDisplayFailed, OnRewardedHidden, OnRewardedReceivedReward;

  const std::string& sdkKey() const { return sdkKey_; }
  bool doNotSell() const { return doNotSell_; }
  bool hasUserConsent() const { return hasUserConsent_; }
  bool initialized() const { return initialized_; }
  int initializeCalls() const { return initializeCalls_; }
  bool IsLoading(const std::string& unitId, bool rewarded) const;

 private:
  enum class UnitState { None, Loading, Ready, Showing };
  struct Unit {
    UnitState state = UnitState::None;
    int creative = 0;
  };
  void Load(const std::string& unitId, bool rewarded);
  bool IsReady(const std::string& unitId, bool rewarded) const;
  void Show(const std::string& unitId, bool rewarded);
  const Unit* Find(const std::string& unitId, bool rewarded) const;

  SdkRuntime& runtime_;
  std::string sdkKey_;
  bool doNotSell_ = false;
  bool hasUserConsent_ = false;
  bool initialized_ = false;
  int initializeCalls_ = 0;
  std::map<std::pair<std::string, bool>, Unit> units_;
};

}  // namespace engine::sdk
