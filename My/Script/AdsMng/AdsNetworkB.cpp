/*
 * Drives a mediation SDK by unit id: the SDK holds the ads, while this class keeps ids and state
 * flags. InitializeAds sends the key and privacy settings, and the SDK's answer leads to
 * OnInitialized, which connects the end and reward events and loads the first rewarded ad. A
 * rewarded show resets the reward flag, and its end reports the outcome and requests the next ad.
 */
#include "My/Script/AdsMng/AdsNetworkB.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/ConsentManager.h"
#include "engine/core/Ref.h"
#include "engine/sdk/MediationAds.h"

using engine::sdk::MediationAds;

void AdsNetworkB::Awake() {
  const AdNetworkIds& ids = BuildSettings::Current().AdIds();
  sdkKey = ids.bSdkKey;
  unitIDBanner = ids.bUnitIDBanner;
  unitIDInste = ids.bUnitIDInste;
  unitIDReward = ids.bUnitIDReward;
  unitIDMrec = ids.bUnitIDMrec;
}

void AdsNetworkB::InitializeAds() {
  if (isInitCalled || isInitComplete) return;
  MediationAds* sdk = MediationAds::Current();
  if (!sdk) return;
  // Set before the SDK answers, so a second call in between doesn't subscribe and initialize
  // again.
  isInitCalled = true;
  sdk->SetSdkKey(sdkKey);
  sdk->SetDoNotSell(true);
  ConsentManager* consent = AppManager::Instance() ? AppManager::Instance()->ConsentMng() : nullptr;
  // False only for a player under GDPR who may not be shown personalized ads; without a consent
  // manager the value is true.
  sdk->SetHasUserConsent(!consent || !consent->IsGDPR() || consent->CanShowPersonalizedAds());
  sdk->OnSdkInitialized.Subscribe(engine::BindToLife<>(*this, [this] { OnInitialized(); }));
  sdk->InitializeSdk();
}

void AdsNetworkB::OnInitialized() {
  // A repeated answer would otherwise subscribe the handlers below a second time.
  if (isInitComplete) return;
  isInitComplete = true;
  MediationAds* sdk = MediationAds::Current();
  if (!sdk) return;
  auto insteEnd = engine::BindToLife<std::string>(*this, [this](std::string) { EndInste(); });
  sdk->OnInterstitialDisplayFailed.Subscribe(insteEnd);
  sdk->OnInterstitialHidden.Subscribe(insteEnd);
  sdk->OnRewardedReceivedReward.Subscribe(
      engine::BindToLife<std::string>(*this, [this](std::string) {
        // No end action left means the show was already reported, so the reward goes the late way.
        if (!callbackRewardEnd) return RewardAfterEnd();
        isRecievedReward = true;
      }));
  sdk->OnRewardedHidden.Subscribe(engine::BindToLife<std::string>(*this, [this](std::string) {
    // The flag holds a reward that came before the ad was hidden; the next ad is requested once
    // the outcome is out.
    EndReward(isRecievedReward);
    LoadReward();
  }));
  sdk->OnRewardedDisplayFailed.Subscribe(engine::BindToLife<std::string>(*this, [this](std::string) {
    EndReward(false);
    LoadReward();
  }));
  LoadReward();
}

bool AdsNetworkB::ShowBanner() {
  MediationAds* sdk = MediationAds::Current();
  if (!sdk || !isInitComplete || !isBannerLoaded) return false;
  sdk->ShowBanner(unitIDBanner);
  return true;
}

bool AdsNetworkB::ShowRect() {
  MediationAds* sdk = MediationAds::Current();
  if (!sdk || !isInitComplete || !isMRecLoaded) return false;
  sdk->ShowMRec(unitIDMrec);
  return true;
}

void AdsNetworkB::LoadInste() {
  MediationAds* sdk = MediationAds::Current();
  if (sdk && !sdk->IsInterstitialReady(unitIDInste)) sdk->LoadInterstitial(unitIDInste);
}

bool AdsNetworkB::ShowInste() {
  MediationAds* sdk = MediationAds::Current();
  if (!sdk || !isInitComplete || !sdk->IsInterstitialReady(unitIDInste)) return false;
  sdk->ShowInterstitial(unitIDInste);
  return true;
}

void AdsNetworkB::LoadReward() {
  if (MediationAds* sdk = MediationAds::Current()) sdk->LoadRewardedAd(unitIDReward);
}

bool AdsNetworkB::ShowReward() {
  MediationAds* sdk = MediationAds::Current();
  if (!sdk || !sdk->IsRewardedAdReady(unitIDReward)) return false;
  // Cleared before the show, so the hidden event can't report a reward from an earlier ad.
  isRecievedReward = false;
  sdk->ShowRewardedAd(unitIDReward);
  return true;
}

bool AdsNetworkB::IsRewardAdsReady() const {
  const MediationAds* sdk = MediationAds::Current();
  return sdk && sdk->IsRewardedAdReady(unitIDReward);
}

bool AdsNetworkB::IsInsteReady() const {
  const MediationAds* sdk = MediationAds::Current();
  return sdk && sdk->IsInterstitialReady(unitIDInste);
}
