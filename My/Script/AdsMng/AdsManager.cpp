#include "My/Script/AdsMng/AdsManager.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {
AdsManager* instance = nullptr;

engine::DateTime Now() {
  return engine::Engine::Current().clock().LocalNow();
}

int IntervalSecInste() {
  AppManager* app = AppManager::Instance();
  return app && app->WebConfig() ? app->WebConfig()->GetIntervalSecInste() : 0;
}
}  // namespace

AdsManager* AdsManager::Instance() {
  return instance;
}

void AdsManager::Awake() {
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  // The first interstitial of a run is due as soon as a second has passed.
  DtInsteEndTime = Now().AddSeconds(1.0);
}

void AdsManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AdsManager::InitializeAdSDKs() {
  ++initializeCalls_;
}

// ==== Banner ====
// No network adapter exists yet: behind the gate or not, there is no banner to load or show.
void AdsManager::LoadBanner() {}

void AdsManager::ShowBanner() {
  ++showBannerCalls_;
}

void AdsManager::HideBanner() {}
// ==== end of the banner ====

// ==== Slots used by the pause and result screens ====

void AdsManager::LoadRect() {}

void AdsManager::ShowRect() {
  ++showRectCalls_;
  if (!consentGateOpen_) return;
  HideBanner();
}

bool AdsManager::IsHitInterstitialDisplay() const {
  return consentGateOpen_ && IntervalSecInste() != 0 && Now() >= DtInsteEndTime;
}

void AdsManager::LoadInste() {}

bool AdsManager::ShowInste(std::function<void()> /*callback*/) {
  return false;
}

void AdsManager::SetInsteEndTime() {
  DtInsteEndTime = Now().AddSeconds(IntervalSecInste());
}

void AdsManager::LoadReward() {}

bool AdsManager::IsRewardAdsReady() const {
  return false;
}

bool AdsManager::ShowReward(std::function<void(bool)> callbackRewardAdEnd) {
  const DataManager* data = DataManager::Instance();
  const bool rewardsOn = !data || data->AdsRewardOn;
  if (!rewardsOn || !consentGateOpen_) {
    if (callbackRewardAdEnd) callbackRewardAdEnd(false);
    return false;
  }
  return false;
}

void AdsManager::ShowNotReadyVideoMessage() {
  if (AppManager* app = AppManager::Instance())
    app->ShowCommonMessageDialog(AppManager::IsJP()
                                     ? "動画が在庫切れです。 しばらく待ってから もう一度お試しください。"
                                     : "Videos are out of stock. Please wait for a while and try again.");
}
