#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace engine::sdk {
class ConsentForm;
class PreferencesPlugin;
struct FormError;
}  // namespace engine::sdk

// Advertising consent where the European privacy regulation applies. It drives the consent SDK
// (update the information, load the form, show it when consent is required) and answers from the
// IAB TCF values the SDK stored: does the regulation apply, may ads be shown, may they be
// personalised.
class ConsentManager : public engine::Component {
 public:
  // The one vendor whose consent the answers test.
  static constexpr int VendorId = 755;

  std::function<void()> callbackConsentFormEnd;
  bool IsConsentFormLoaded = false;
  bool IsSkipConsent = false;
  // True once a form was shown and closed in this run (the state dump).
  bool formShown = false;
  // A failed update of the consent information is tried again after these seconds, doubling
  // up to the cap, until one succeeds.
  static constexpr double UpdateRetryFirstSeconds = 3.0;
  static constexpr double UpdateRetryMaxSeconds = 300.0;

  void Start() override;

  bool IsGDPR() const;
  bool CanShowAds() const;
  bool CanShowPersonalizedAds() const;
  bool IsConsentStatusRequired() const;
  bool IsDisplayConsentButton() const { return IsGDPR(); }
  // The player asked for the form (a dialog's consent button). Without a loaded form it loads
  // one, saying so, and shows it when it comes, or says that it could not be loaded.
  void ShowForm();
  // A player's request waits for a form (or for the consent information) to arrive.
  bool IsConsentFormRequested() const { return formRequested_; }
  int updateAttempts() const { return updateAttempts_; }
  // Seconds until the next try of a failed update; 0 while none is due.
  double updateRetryDelay() const { return retryPending_ ? updateRetryDelay_ : 0.0; }
  void SetCallbackConsentFormEnd(std::function<void()> callback) {
    callbackConsentFormEnd = std::move(callback);
  }
  void ResetConsent();

  // Bit tests on IAB TCF strings ('1' at the 1-based position stands for that purpose or vendor).
  static bool HasAttribute(const std::string& input, int index);
  static bool HasConsentFor(const std::vector<int>& purposes, const std::string& purposeConsent,
                            bool hasVendorConsent);
  static bool HasConsentOrLegitimateInterestFor(const std::vector<int>& purposes,
                                                const std::string& purposeConsent,
                                                const std::string& purposeLI, bool hasVendorConsent,
                                                bool hasVendorLI);

  // One stored value through the platform's preference plug-in; the default on any failure.
  std::string GetSharedPrefsString(const std::string& key, const std::string& defaultValue) const;
  int GetSharedPrefsInt(const std::string& key, int defaultValue) const;

 private:
  void RequestConsentInfoUpdate();
  void OnConsentInfoUpdated(const std::optional<engine::sdk::FormError>& error);
  engine::Task RetryUpdateAfter(double seconds);
  void PresentForm();
  // The answer to a player's request that cannot be met: the message dialog says why.
  void FailRequest();
  // Once consent is known after failed updates, the configuration's ads check runs again.
  void RecheckAds();
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<engine::sdk::ConsentForm> form,
                         const std::optional<engine::sdk::FormError>& error);
  void OnShowForm(const std::optional<engine::sdk::FormError>& error);
  // A new plug-in handle, initialised; null (logged) when the platform has none.
  void OpenPlugin() const;
  // The two answers from the four stored strings.
  bool Answer(const std::vector<int>& consentPurposes) const;

  std::shared_ptr<engine::sdk::ConsentForm> _consentForm;
  bool infoUpdated_ = false;
  bool updating_ = false;
  bool loading_ = false;
  bool formRequested_ = false;
  bool playerAsked_ = false;
  bool recovered_ = false;
  bool retryPending_ = false;
  int updateAttempts_ = 0;
  double updateRetryDelay_ = UpdateRetryFirstSeconds;
  // Made anew before each group of reads, as the platform's plug-in wants.
  mutable std::shared_ptr<engine::sdk::PreferencesPlugin> sharedPreferencesHelperClass;
};
