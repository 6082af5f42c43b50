#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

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

  void Start() override;

  bool IsGDPR() const;
  bool CanShowAds() const;
  bool CanShowPersonalizedAds() const;
  bool IsConsentStatusRequired() const;
  bool IsDisplayConsentButton() const { return IsGDPR(); }
  void ShowForm();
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
  void OnConsentInfoUpdated(const std::optional<engine::sdk::FormError>& error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<engine::sdk::ConsentForm> form,
                         const std::optional<engine::sdk::FormError>& error);
  void OnShowForm(const std::optional<engine::sdk::FormError>& error);
  // A new plug-in handle, initialised; null (logged) when the platform has none.
  void OpenPlugin() const;
  // The two answers from the four stored strings.
  bool Answer(const std::vector<int>& consentPurposes) const;

  std::shared_ptr<engine::sdk::ConsentForm> _consentForm;
  // Made anew before each group of reads, as the platform's plug-in wants.
  mutable std::shared_ptr<engine::sdk::PreferencesPlugin> sharedPreferencesHelperClass;
};
