/*
 * Drives one ad SDK for banner, rectangle, interstitial, rewarded and launch ads. Until the SDK
 * answers InitializeAds, loads and shows return early. A load puts its ad object into a member,
 * and the ad's events then update the flags beside it; a show checks both and returns whether it
 * started something. The load and full-screen handlers check that their ad is still the current
 * one, so events of a replaced ad change no state. Full-screen ads fade the music out before the
 * show and back in when they are destroyed.
 */
#include "My/Script/AdsMng/AdsNetworkA.h"

#include <cmath>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/AdsMng/LaunchAdManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/FullFormatAds.h"

namespace {
using engine::sdk::AdRequest;

engine::DateTime LocalNow() {
  return engine::Engine::Current().clock().LocalNow();
}
engine::DateTime UtcNow() {
  return engine::Engine::Current().clock().UtcNow();
}
AdRequest GameRequest() {
  return AdRequest{{AdsNetworkA::Keyword}};
}
const WebConfig* Config() {
  AppManager* app = AppManager::Instance();
  return app ? app->WebConfig() : nullptr;
}
bool IsIOS() {
  const engine::PlatformServices* p = engine::PlatformServices::Current();
  return p && p->device.platform() == engine::RuntimePlatform::IPhonePlayer;
}
}  // namespace

// Defined here, where the ad types are complete: the header only forward-declares them, and a
// unique_ptr can't destroy an incomplete type.
AdsNetworkA::AdsNetworkA() = default;
AdsNetworkA::~AdsNetworkA() = default;

void AdsNetworkA::Awake() {
  const AdNetworkIds& ids = BuildSettings::Current().AdIds();
  unitIDBanner = ids.aUnitIDBanner;
  unitIDRect = ids.aUnitIDRect;
  unitIDInste = ids.aUnitIDInste;
  unitIDReward = ids.aUnitIDReward;
  testDeviceIds = ids.aTestDeviceIds;
  // This may come before the SDK is initialized; OnAppStateChanged ignores what arrives until
  // then. The handle is kept for OnDestroy, where 0 means nothing was subscribed.
  if (auto* sdk = engine::sdk::FullFormatAds::Current())
    appStateHandler_ = sdk->AppStateChanged().Subscribe(
        engine::BindToLife<bool>(*this, [this](bool foreground) { OnAppStateChanged(foreground); }));
}

void AdsNetworkA::OnDestroy() {
  if (auto* sdk = engine::sdk::FullFormatAds::Current(); sdk && appStateHandler_)
    sdk->AppStateChanged().Unsubscribe(appStateHandler_);
  bannerView.reset();
  rectView.reset();
}

void AdsNetworkA::InitializeAds() {
  if (isInitialized) return;
  auto* sdk = engine::sdk::FullFormatAds::Current();
  if (!sdk) return;
  // The handlers change members and the music without locks, so the SDK is asked to raise its
  // events on the main thread.
  sdk->SetRaiseAdEventsOnMainThread(true);
  sdk->Initialize(engine::BindToLife<>(*this, [this] {
    isInitialized = true;
    // Set before the first request, so the banner load that follows already goes out with the test
    // devices.
    if (auto* s = engine::sdk::FullFormatAds::Current()) s->SetRequestConfiguration(testDeviceIds);
    LoadBanner();
  }));
}

// ==== Banner and rectangle ====

void AdsNetworkA::LoadBanner() {
  if (!isInitialized || isLoadedBanner) return;
  const auto size = engine::sdk::AdSize::AnchoredAdaptive(engine::sdk::AdSize::FullWidth());
  StartView(std::make_unique<engine::sdk::BannerAdView>(unitIDBanner, size, engine::sdk::AdPosition::Bottom),
            false);
}

void AdsNetworkA::StartView(std::unique_ptr<engine::sdk::BannerAdView> made, bool rect) {
  // Storing the new view drops the one held before; `view` keeps its address so that the handlers
  // can tell whether their view still holds the slot.
  std::unique_ptr<engine::sdk::BannerAdView>& slot = rect ? rectView : bannerView;
  slot = std::move(made);
  engine::sdk::BannerAdView* view = slot.get();
  view->OnBannerAdLoaded.Subscribe(engine::BindToLife<>(*this, [this, view, rect] {
    if ((rect ? rectView : bannerView).get() != view) return;
    const WebConfig* config = Config();
    // Seconds a loaded view counts as fresh, 300 without a configuration: loaded at 12:00:00, it
    // then expires at 12:05:00. HideAds acts on it.
    const int keep = config ? (rect ? config->RectReloadSec : config->BannerReloadSec) : 300;
    (rect ? isLoadedRect : isLoadedBanner) = true;
    (rect ? dtExpireTimeRect : dtExpireTimeBanner) = LocalNow().AddSeconds(keep);
  }));
  view->OnBannerAdLoadFailed.Subscribe(
      engine::BindToLife<engine::sdk::AdError>(*this, [this, view, rect](engine::sdk::AdError e) {
        engine::Log::Warning(std::string(rect ? "rectangle" : "banner") + " ad load failed: " + e.message);
        if ((rect ? rectView : bannerView).get() != view) return;
        if (rect) {
          DestroyRectView();
        } else {
          DestroyBannerView();
        }
      }));
  view->LoadAd(GameRequest());
  view->Hide();
}

// Works on plain numbers, without touching the device. On iOS with a screen height of 2532, a safe
// area at 102 of height 2298 and a scale of 3, (2532 - 2400) / 3 = 44 comes off y, so 100 becomes
// 56. A scale of 0 skips this step and so avoids the division.
AdsNetworkA::RectPlacement AdsNetworkA::RectPlacementFor(float x, float y, float width, float height,
                                                         bool iOS, float nativeScale, float screenHeight,
                                                         float safeAreaY, float safeAreaHeight) {
  // The top unsafe inset, in points, comes off on iOS where the view is placed inside it.
  if (iOS && nativeScale > 0.0f) y -= (screenHeight - (safeAreaHeight + safeAreaY)) / nativeScale;
  // Halves go to the even neighbour (the default rounding mode).
  auto even = [](float v) { return static_cast<int>(std::nearbyint(v)); };
  return {even(x), even(y), even(width), even(height)};
}

void AdsNetworkA::LoadRect() {
  if (!isInitialized || isLoadedRect) return;
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->rectAdsScaler) return;
  const glm::vec4 r = ads->GetRectAdsSizeAndPos(*ads->rectAdsScaler, true);
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  const engine::ScreenRect safe = platform ? platform->device.safeArea() : engine::ScreenRect{};
  AppManager* app = AppManager::Instance();
  // Without an AppManager the scale passed is 0, which leaves y unchanged on iOS too.
  const RectPlacement p = RectPlacementFor(r.x, r.y, r.z, r.w, IsIOS(), app ? app->NativeScale : 0.0f,
                                           static_cast<float>(engine::Screen::height()), safe.y, safe.height);
  StartView(
      std::make_unique<engine::sdk::BannerAdView>(
          unitIDRect, engine::sdk::AdSize::Custom(static_cast<float>(p.width), static_cast<float>(p.height)),
          p.x, p.y),
      true);
}

bool AdsNetworkA::ShowBanner() {
  if (!isInitialized || !isLoadedBanner || !bannerView) return false;
  bannerView->Show();
  return true;
}

bool AdsNetworkA::ShowRect() {
  if (!isInitialized || !isLoadedRect || !rectView) return false;
  rectView->Show();
  return true;
}

void AdsNetworkA::HideAds() {
  if (!isInitialized) return;
  const engine::DateTime now = LocalNow();
  if (bannerView) {
    bannerView->Hide();
    // An expired view is dropped here, once hidden, rather than while on screen; the cleared flag
    // lets the next LoadBanner fetch a new one. Zero ticks mean no expiry was set.
    if (isLoadedBanner && dtExpireTimeBanner.ticks != 0 && dtExpireTimeBanner < now) DestroyBannerView();
  }
  if (rectView) {
    rectView->Hide();
    if (isLoadedRect && dtExpireTimeRect.ticks != 0 && dtExpireTimeRect < now) DestroyRectView();
  }
}

void AdsNetworkA::DestroyBannerView() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  isLoadedBanner = false;
}

void AdsNetworkA::DestroyRectView() {
  if (rectView) rectView->Destroy();
  rectView.reset();
  isLoadedRect = false;
}

// ==== Interstitial ====

void AdsNetworkA::LoadInste() {
  if (!isInitialized) return;
  // An ad marked as opened is discarded, as ShowInste would refuse it; one that can still show is
  // kept instead of requesting another.
  if (isInsteOpened) DestroyInste();
  if (insteAd && insteAd->CanShowAd()) return;
  engine::sdk::InterstitialAd::Load(
      unitIDInste, GameRequest(),
      engine::BindToLife<std::shared_ptr<engine::sdk::InterstitialAd>, std::optional<engine::sdk::AdError>>(
          *this,
          [this](std::shared_ptr<engine::sdk::InterstitialAd> ad, std::optional<engine::sdk::AdError> e) {
            if (e || !ad) {
              engine::Log::Warning("interstitial load failed: " + (e ? e->message : std::string()));
              return;
            }
            insteAd = ad;
            isInsteOpened = false;
            // A raw pointer, for comparison only: a shared_ptr captured in the ad's own handlers
            // would keep the ad alive in a cycle.
            engine::sdk::InterstitialAd* raw = ad.get();
            auto mine = [this, raw] { return insteAd.get() == raw; };
            ad->OnAdFullScreenContentOpened.Subscribe(engine::BindToLife<>(*this, [this, mine] {
              if (mine()) isInsteOpened = true;
            }));
            // The ad is destroyed before the end action runs, so that action finds the slot empty
            // and can load the next one. A second closing event then fails `mine` and does
            // nothing.
            auto ended = [this, mine] {
              if (!mine()) return;
              DestroyInste();
              EndInste();
            };
            ad->OnAdFullScreenContentClosed.Subscribe(engine::BindToLife<>(*this, ended));
            ad->OnAdFullScreenContentFailed.Subscribe(
                engine::BindToLife<engine::sdk::AdError>(*this, [ended](engine::sdk::AdError) { ended(); }));
          }));
}

void AdsNetworkA::DestroyInste() {
  if (insteAd) insteAd->Destroy();
  insteAd.reset();
  isInsteOpened = false;
  FadeMusicForAd(false, 0.3f, nullptr);
}

bool AdsNetworkA::ShowInste() {
  if (!isInitialized || !insteAd || isInsteOpened || !insteAd->CanShowAd()) return false;
  // Returning true means the fade has begun; the ad itself opens when the fade is done. The weak
  // reference leaves ownership with insteAd in the meantime.
  std::weak_ptr<engine::sdk::InterstitialAd> ad = insteAd;
  FadeMusicForAd(true, 0.3f, engine::BindToLife<>(*this, [ad] {
                   if (auto a = ad.lock()) a->Show();
                 }));
  return true;
}

// ==== Rewarded ====

void AdsNetworkA::LoadReward() {
  if (!isInitialized) return;
  if (isRewardOpened) DestroyReward();
  if (rewardAd && rewardAd->CanShowAd()) return;
  engine::sdk::RewardedAd::Load(
      unitIDReward, GameRequest(),
      engine::BindToLife<std::shared_ptr<engine::sdk::RewardedAd>, std::optional<engine::sdk::AdError>>(
          *this, [this](std::shared_ptr<engine::sdk::RewardedAd> ad, std::optional<engine::sdk::AdError> e) {
            if (e || !ad) {
              engine::Log::Warning("rewarded load failed: " + (e ? e->message : std::string()));
              return;
            }
            rewardAd = ad;
            isRewardOpened = false;
            engine::sdk::RewardedAd* raw = ad.get();
            auto mine = [this, raw] { return rewardAd.get() == raw; };
            ad->OnAdFullScreenContentOpened.Subscribe(engine::BindToLife<>(*this, [this, mine] {
              if (mine()) isRewardOpened = true;
            }));
            ad->OnAdFullScreenContentClosed.Subscribe(engine::BindToLife<>(*this, [this, mine] {
              if (!mine()) return;
              // The flag is set by the reward callback in ShowReward if the reward came before the
              // closing. EndReward also empties the end action, which is how that callback
              // recognizes a reward that comes later.
              EndReward(isSuccessReward);
              DestroyReward();
            }));
            ad->OnAdFullScreenContentFailed.Subscribe(
                engine::BindToLife<engine::sdk::AdError>(*this, [this, mine](engine::sdk::AdError) {
                  if (!mine()) return;
                  DestroyReward();
                  EndReward(false);
                }));
          }));
}

void AdsNetworkA::DestroyReward() {
  if (rewardAd) rewardAd->Destroy();
  rewardAd.reset();
  isRewardOpened = false;
  FadeMusicForAd(false, 0.3f, nullptr);
}

bool AdsNetworkA::ShowReward() {
  if (!isInitialized || !rewardAd || isRewardOpened || !rewardAd->CanShowAd()) return false;
  std::weak_ptr<engine::sdk::RewardedAd> ad = rewardAd;
  FadeMusicForAd(true, 0.1f, engine::BindToLife<>(*this, [this, ad] {
                   auto a = ad.lock();
                   if (!a || a->destroyed()) {
                     // The ad went while the music faded: the show ends unrewarded, not never.
                     DestroyReward();
                     EndReward(false);
                     return;
                   }
                   // Reset right before the show, so a reward earned in an earlier one can't pay
                   // for this one.
                   isSuccessReward = false;
                   a->Show(engine::BindToLife<>(*this, [this] {
                     // An empty end action means the show was already reported, so the reward
                     // takes the late path. Otherwise the flag waits for the closing event, which
                     // reports it.
                     if (!callbackRewardEnd) return RewardAfterEnd();
                     isSuccessReward = true;
                   }));
                 }));
  return true;
}

bool AdsNetworkA::IsRewardAdsReady() const {
  return rewardAd && rewardAd->CanShowAd();
}

// ==== Launch ad ====

void AdsNetworkA::LoadLaunchAd() {
  if (isInitialized) LaunchAdManager::Instance().LoadAd();
}

void AdsNetworkA::OnAppStateChanged(bool foreground) {
  if (!isInitialized) return;
  if (!foreground) {
    // Taken in UTC, so a time zone or daylight saving change while the app is away doesn't alter
    // the measured absence.
    sleepingTime = UtcNow();
    return;
  }
  const double minutes = UtcNow().SecondsSince(sleepingTime) / 60.0;
  const WebConfig* config = Config();
  // With a threshold of 5, an absence of 270 seconds is 4.5 minutes and stops here, while 300
  // seconds is 5.0 and goes on to ask for a launch ad. Without a configuration the threshold is 0.
  if (minutes < (config ? config->GetLaunchAdSleepJudgeMin() : 0)) return;
  LaunchAdManager::Instance().ShowAdIfAvailable();
}
