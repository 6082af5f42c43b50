#pragma once

#include <functional>

#include "engine/core/Component.h"

// The advertising consent state the start-up asks about. Until the consent form is wired in, no
// form is loaded and consent is never skipped, so the ad networks stay off.
class ConsentManager : public engine::Component {
 public:
  bool IsConsentFormLoaded = false;
  bool IsSkipConsent = false;
  std::function<void()> callbackConsentFormEnd;

  bool IsConsentStatusRequired() const { return consentRequired_; }
  // Whether the privacy regulation applies, and whether ads of any kind may be shown. Without
  // stored consent values the regulation does not apply and no ad may be shown.
  bool IsGDPR() const { return false; }
  bool CanShowAds() const { return false; }
  bool IsDisplayConsentButton() const { return IsGDPR(); }
  // No consent form exists yet, so none can be shown.
  void ShowForm() {}

 private:
  bool consentRequired_ = true;
};
