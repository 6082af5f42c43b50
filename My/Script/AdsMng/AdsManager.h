#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"

// The ad manager's face towards the rest of the game. Its consent gate starts closed: nothing is
// shown and no network starts before consent allows it.
class AdsManager : public engine::Component {
 public:
  static AdsManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Starts the ad networks once consent allows; repeated calls are harmless.
  void InitializeAdSDKs();
  // ==== Banner, asked for by the title screen ====
  void LoadBanner();
  void ShowBanner();
  void HideBanner();
  // How often a banner was asked to show, gate or not (tests and the state dump).
  int showBannerCalls() const { return showBannerCalls_; }
  // ==== end of the banner ====

  bool isConsentGateOpen() const { return consentGateOpen_; }
  int initializeCalls() const { return initializeCalls_; }

  // ==== Slots used by the pause and result screens ====
  // No network adapter exists yet, so behind the consent gate every slot has nothing to show:
  // shows answer false, loads do nothing, no rewarded video is ever ready. Callers continue by
  // themselves on a false answer, so nobody waits for an ad that cannot come.
  void SetIsConsent(bool isOn) { consentGateOpen_ = isOn; }
  void LoadRect();
  void ShowRect();
  // An interstitial is due: consent, a configured interval, and the interval since the last one
  // (or one second since start) has passed.
  bool IsHitInterstitialDisplay() const;
  void LoadInste();
  // false when no interstitial is shown; `callback` then never runs.
  bool ShowInste(std::function<void()> callback);
  // Next interstitial not before now + the configured interval.
  void SetInsteEndTime();
  void LoadReward();
  bool IsRewardAdsReady() const;
  // false when no video is shown. Behind a closed gate (consent, or rewarded videos switched off)
  // `callbackRewardAdEnd` runs with false before this returns.
  bool ShowReward(std::function<void(bool)> callbackRewardAdEnd);
  // The message dialog telling the player that no video is ready.
  void ShowNotReadyVideoMessage();

  engine::DateTime DtInsteEndTime;
  // How often the rectangle ad was asked for, gate or not (tests and the state dump).
  int showRectCalls() const { return showRectCalls_; }
  // ==== end of the pause and result slots ====

 private:
  bool consentGateOpen_ = false;
  int initializeCalls_ = 0;
  int showRectCalls_ = 0;
  int showBannerCalls_ = 0;
};
