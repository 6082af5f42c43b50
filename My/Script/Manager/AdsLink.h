#pragma once

#include <functional>

// What the app manager asks of the ad manager: to start the ad networks once the configuration
// and the consent allow it, and to take the banner down at a scene change. The ad manager fills
// it when it starts, so the managers need no header of the ads; without an ad manager both do
// nothing.
struct AdsLink {
  std::function<void()> InitializeAdSDKs;
  std::function<void()> HideBanner;
};
