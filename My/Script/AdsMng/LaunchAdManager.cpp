/*
 * Loads one launch ad ahead of time and shows it on request. LoadAd requests an ad when none is
 * usable and the configured interval has passed, and its callback stores the ad with its load
 * time. ShowAdIfAvailable hooks the ad's events and shows it. Opening stamps lastShownTime, which
 * holds back the next load; closing drops the ad without requesting another.
 */
#include "My/Script/AdsMng/LaunchAdManager.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdk/FullFormatAds.h"

namespace {
std::unique_ptr<LaunchAdManager>& Slot() {
  static std::unique_ptr<LaunchAdManager> instance;
  return instance;
}

engine::DateTime UtcNow() {
  return engine::Engine::Current().clock().UtcNow();
}

// Zero, also the answer without an app or web config, turns loading off.
int IntervalMin() {
  AppManager* app = AppManager::Instance();
  return app && app->WebConfig() ? app->WebConfig()->GetLaunchAdIntervalMin() : 0;
}

int SleepJudgeMin() {
  AppManager* app = AppManager::Instance();
  return app && app->WebConfig() ? app->WebConfig()->GetLaunchAdSleepJudgeMin() : 0;
}
}  // namespace

LaunchAdManager::LaunchAdManager() : AD_UNIT_ID(BuildSettings::Current().AdIds().aUnitIDLaunchAd) {}

LaunchAdManager& LaunchAdManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot.reset(new LaunchAdManager());
  return *slot;
}

void LaunchAdManager::Release() {
  Slot().reset();
}

bool LaunchAdManager::IsAdAvailable() const {
  // An ad loaded at 10:00 is usable at 13:59 but no longer at 14:00.
  return launchAd && UtcNow().SecondsSince(loadTime) / 3600.0 < MaxAgeHours;
}

bool LaunchAdManager::CanLoadLaunchAds() const {
  if (IntervalMin() == 0) return false;
  // Only zero matters here; the length of the sleep is not compared.
  if (SleepJudgeMin() == 0) return false;
  // With an interval of 30, an ad opened at 12:00 blocks loads until 12:30.
  return UtcNow().SecondsSince(lastShownTime) / 60.0 >= IntervalMin();
}

void LaunchAdManager::LoadAd() {
  if (isLoadingAd) return;
  if (IsAdAvailable()) return;
  // An ad still held here is too old, so it goes even if no new one may be loaded.
  launchAd.reset();
  if (!CanLoadLaunchAds()) {
    launchAd.reset();
    isShowingAd = false;
    return;
  }
  isLoadingAd = true;
  // The answer can come after Release. The token expires with the manager, and the callback then
  // returns before touching its members.
  std::weak_ptr<int> life = life_;
  engine::sdk::LaunchAd::Load(
      AD_UNIT_ID, engine::sdk::AdRequest{},
      [this, life](std::shared_ptr<engine::sdk::LaunchAd> ad, std::optional<engine::sdk::AdError> error) {
        if (life.expired()) return;
        if (ad && !error) {
          launchAd = std::move(ad);
          loadTime = UtcNow();
        } else {
          engine::Log::Warning("launch ad load failed: " + (error ? error->message : std::string()));
        }
        // Cleared on success and failure alike, or later LoadAd calls would stop at their first
        // check.
        isLoadingAd = false;
      });
}

void LaunchAdManager::ShowAdIfAvailable() {
  if (!IsAdAvailable() || isShowingAd) return;
  std::weak_ptr<int> life = life_;
  engine::sdk::LaunchAd* shown = launchAd.get();
  // Events count only while the manager lives and still holds the ad they were hooked to.
  auto alive = [this, life, shown] { return !life.expired() && launchAd.get() == shown; };
  launchAd->OnAdFullScreenContentOpened.Subscribe([this, alive] {
    if (!alive()) return;
    isShowingAd = true;
    lastShownTime = UtcNow();
  });
  launchAd->OnAdFullScreenContentClosed.Subscribe([this, alive] {
    if (!alive()) return;
    launchAd.reset();
    isShowingAd = false;
  });
  launchAd->OnAdFullScreenContentFailed.Subscribe([this, alive](engine::sdk::AdError) {
    if (!alive()) return;
    // The failed ad must go first, because LoadAd returns at once while a usable one is held.
    launchAd.reset();
    LoadAd();
  });
  launchAd->Show();
}
