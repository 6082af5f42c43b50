/*
 * Runs interstitial and rewarded videos through an SDK that reports back to this object as its
 * listener. Awake supplies the ids, and loads are requested once the SDK has reported a complete
 * start. Load events raise the loaded flags that the show methods check; the start and completion
 * of a show lower them, and the outcome goes to EndInste or EndReward. Both placements share the
 * same callbacks, told apart by placement id.
 */
#include "My/Script/AdsMng/AdsNetworkC.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/ConsentManager.h"
#include "engine/core/Log.h"

using engine::sdk::VideoAds;

void AdsNetworkC::Awake() {
  const AdNetworkIds& ids = BuildSettings::Current().AdIds();
  gameID = ids.cGameID;
  unitIDInste = ids.cUnitIDInste;
  unitIDReward = ids.cUnitIDReward;
  isTestMode = ids.cIsTestMode;
}

void AdsNetworkC::InitializeAds() {
  if (isInitComplete) return;
  VideoAds* sdk = VideoAds::Current();
  if (!sdk) return;
  ConsentManager* consent = AppManager::Instance() ? AppManager::Instance()->ConsentMng() : nullptr;
  // Refusal needs all three: a consent manager, a GDPR user and no permission for personalized
  // ads. Otherwise "true" is sent.
  const bool refused = consent && consent->IsGDPR() && !consent->CanShowPersonalizedAds();
  // Set before Initialize, so the consent value is in place when the SDK starts.
  sdk->SetMetaData("gdpr", "consent", refused ? "false" : "true");
  sdk->Initialize(gameID, isTestMode, this);
}

void AdsNetworkC::OnInitializationFailed(const std::string& message) {
  // With the flag false, loads stay off and InitializeAds can be called again.
  isInitComplete = false;
  engine::Log::Warning("video network start failed: " + message);
}

void AdsNetworkC::LoadInste() {
  // Nothing is requested before the start completes or while a loaded ad still waits to be shown.
  if (isInitComplete && !isLoadedInste)
    if (VideoAds* sdk = VideoAds::Current()) sdk->Load(unitIDInste, this);
}

void AdsNetworkC::LoadReward() {
  if (isInitComplete && !isLoadedReward)
    if (VideoAds* sdk = VideoAds::Current()) sdk->Load(unitIDReward, this);
}

bool AdsNetworkC::ShowInste() {
  VideoAds* sdk = VideoAds::Current();
  if (!sdk || !isLoadedInste) return false;
  sdk->Show(unitIDInste, this);
  return true;
}

bool AdsNetworkC::ShowReward() {
  VideoAds* sdk = VideoAds::Current();
  if (!sdk || !isLoadedReward) return false;
  sdk->Show(unitIDReward, this);
  return true;
}

void AdsNetworkC::OnAdLoaded(const std::string& placementId) {
  if (placementId == unitIDInste) isLoadedInste = true;
  if (placementId == unitIDReward) isLoadedReward = true;
}

void AdsNetworkC::OnAdFailedToLoad(const std::string& placementId, const std::string& message) {
  engine::Log::Warning("video placement " + placementId + " failed to load: " + message);
  if (placementId == unitIDInste) isLoadedInste = false;
  if (placementId == unitIDReward) isLoadedReward = false;
}

void AdsNetworkC::OnShowStart(const std::string& placementId) {
  // The ad is used up once it begins, so another show call returns false until a new load arrives.
  if (placementId == unitIDInste) isLoadedInste = false;
  if (placementId == unitIDReward) isLoadedReward = false;
}

void AdsNetworkC::OnShowComplete(const std::string& placementId, engine::sdk::ShowCompletionState state) {
  if (placementId == unitIDInste) {
    isLoadedInste = false;
    EndInste();
  } else if (placementId == unitIDReward) {
    isLoadedReward = false;
    // Completed alone earns the reward; any other end state reports false.
    EndReward(state == engine::sdk::ShowCompletionState::Completed);
  }
}

void AdsNetworkC::OnShowFailure(const std::string& placementId, const std::string& message) {
  engine::Log::Warning("video placement " + placementId + " failed to show: " + message);
  if (placementId == unitIDInste) EndInste();
  // A rewarded ad that fails to show still ends its request, without a reward.
  if (placementId == unitIDReward) EndReward(false);
}
