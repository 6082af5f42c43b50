#pragma once

#include "engine/core/Component.h"

// The ad manager's face towards the rest of the game. Its consent gate starts closed: nothing is
// shown and no network starts before consent allows it.
class AdsManager : public engine::Component {
 public:
  static AdsManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Starts the ad networks once consent allows; repeated calls are harmless.
  void InitializeAdSDKs();
  void HideBanner();

  bool isConsentGateOpen() const { return consentGateOpen_; }
  int initializeCalls() const { return initializeCalls_; }

 private:
  bool consentGateOpen_ = false;
  int initializeCalls_ = 0;
};
