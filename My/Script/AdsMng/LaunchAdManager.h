#pragma once

#include <memory>
#include <string>

#include "engine/core/DateTime.h"

namespace engine::sdk {
class LaunchAd;
}

// The launch ad: a full-screen ad of network A shown when the player comes back to the game
// after a while in the background. It holds at most one ad, which counts for four hours after it
// loaded, and loads no new one until the configured interval since the last one opened.
class LaunchAdManager {
 public:
  // Hours a loaded launch ad stays usable.
  static constexpr double MaxAgeHours = 4.0;

  // Made on first use; it lives as long as the ad manager (the application).
  static LaunchAdManager& Instance();
  // Drops the instance (the ad manager going away at the end of the application).
  static void Release();

  std::string AD_UNIT_ID;
  std::shared_ptr<engine::sdk::LaunchAd> launchAd;
  bool isShowingAd = false;
  engine::DateTime loadTime;       // UTC
  engine::DateTime lastShownTime;  // UTC; the earliest time until the first show
  bool isLoadingAd = false;

  bool IsAdAvailable() const;
  bool CanLoadLaunchAds() const;
  void LoadAd();
  void ShowAdIfAvailable();

 private:
  LaunchAdManager();
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
