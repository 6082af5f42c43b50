/*
 * Opens the target of a tapped promotion: text beginning with "http" goes to the browser
 * unchanged, other text becomes a store page address, and on iPhone such a target plays the button
 * sound instead.
 */
#include "My/Script/Manager/MyAdJump.h"

#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/SoundManager.h"
#include "engine/platform/PlatformServices.h"

std::string MyAdStorePageURL(const std::string& jumpURL) {
  const BuildSettings& s = BuildSettings::Current();
  return s.URLStoreAndroidDetails + s.MyAppPackagePrefix + jumpURL;
}

void OpenMyAdJump(const std::string& jumpURL) {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform || jumpURL.empty()) return;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (jumpURL.rfind("http", 0) == 0) {
    platform->browser.Open(jumpURL);
    return;
  }
  if (platform->device.platform() == engine::RuntimePlatform::IPhonePlayer) {
    // The App Store sheet belongs to an iOS plug-in this build does not have.
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonOn);
    return;
  }
  platform->browser.Open(MyAdStorePageURL(jumpURL));
}
