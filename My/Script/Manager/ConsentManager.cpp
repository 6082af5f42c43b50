/*
 * Runs the consent flow as a chain of SDK callbacks and, separately, works out from stored consent
 * strings what advertising is allowed. Start requests an information update, which leads to
 * loading a form, which is shown if the status is Required; closing it loads the next one. The
 * answers do not depend on that chain's flags: each opens a new preferences handle and reads the
 * stored values at the moment of the call.
 */
#include "My/Script/Manager/ConsentManager.h"

#include <exception>

#include "My/Script/Manager/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/sdk/ConsentSdk.h"
#include "engine/sdk/PreferencesPlugin.h"

namespace {
using engine::sdk::ConsentSdk;

// The purposes behind each answer, by their IAB TCF v2 numbers: 1 store or access information
// on a device, 2 basic ads, 3 and 4 personalised ads profile and selection, 7 ad measurement,
// 9 market research, 10 product development.
const std::vector<int> kAdsConsentPurposes{1};
const std::vector<int> kPersonalizedConsentPurposes{1, 3, 4};
// Each of these purposes may rest on consent or on legitimate interest, and they are tested for
// both answers. The two lists above accept consent alone.
const std::vector<int> kLegitimateInterestPurposes{2, 7, 9, 10};
}  // namespace

void ConsentManager::Start() {
  engine::sdk::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.debugSettings.geography = engine::sdk::DebugGeography::EEA;
  request.debugSettings.testDeviceHashedIds = BuildSettings::Current().ConsentTestDeviceIds;
  if (ConsentSdk* sdk = ConsentSdk::Current())
    sdk->Update(request,
                engine::BindToLife<std::optional<engine::sdk::FormError>>(
                    *this, [this](std::optional<engine::sdk::FormError> e) { OnConsentInfoUpdated(e); }));
  IsConsentFormLoaded = false;
  IsSkipConsent = false;
}

void ConsentManager::OnConsentInfoUpdated(const std::optional<engine::sdk::FormError>& error) {
  // A failed update ends the chain here, with neither IsConsentFormLoaded nor IsSkipConsent
  // raised.
  if (error) {
    engine::Log::Warning("consent information update failed: " + error->message);
    return;
  }
  ConsentSdk* sdk = ConsentSdk::Current();
  if (!sdk) return;
  if (sdk->IsConsentFormAvailable()) {
    LoadConsentForm();
  } else {
    // This flag tells a finished update with no form to offer apart from a form that is still
    // loading.
    IsSkipConsent = true;
  }
}

void ConsentManager::LoadConsentForm() {
  if (ConsentSdk* sdk = ConsentSdk::Current())
    sdk->LoadForm(
        engine::BindToLife<std::shared_ptr<engine::sdk::ConsentForm>, std::optional<engine::sdk::FormError>>(
            *this,
            [this](std::shared_ptr<engine::sdk::ConsentForm> form, std::optional<engine::sdk::FormError> e) {
              OnLoadConsentForm(std::move(form), e);
            }));
}

void ConsentManager::OnLoadConsentForm(std::shared_ptr<engine::sdk::ConsentForm> form,
                                       const std::optional<engine::sdk::FormError>& error) {
  // A missing form counts as a failure even without an error. A form loaded earlier is kept, so
  // ShowForm can still use it.
  if (error || !form) {
    engine::Log::Warning("consent form load failed: " + (error ? error->message : std::string("no form")));
    return;
  }
  _consentForm = std::move(form);
  IsConsentFormLoaded = true;
  // The reload after a closed form also arrives here, so the form comes up again for as long as
  // the status remains Required.
  if (IsConsentStatusRequired()) ShowForm();
}

void ConsentManager::ShowForm() {
  // Before any form has loaded there is nothing to show; the button does nothing then.
  if (!_consentForm) return;
  _consentForm->Show(engine::BindToLife<std::optional<engine::sdk::FormError>>(
      *this, [this](std::optional<engine::sdk::FormError> e) { OnShowForm(e); }));
}

void ConsentManager::OnShowForm(const std::optional<engine::sdk::FormError>& error) {
  if (error) {
    engine::Log::Warning("consent form failed: " + error->message);
    return;
  }
  formShown = true;
  LoadConsentForm();  // a fresh form for the next ShowForm
  // This runs after every form that closed without an error, whether the chain or a direct
  // ShowForm call opened it.
  if (callbackConsentFormEnd) callbackConsentFormEnd();
}

bool ConsentManager::IsConsentStatusRequired() const {
  const ConsentSdk* sdk = ConsentSdk::Current();
  // Without an SDK the status counts as not required.
  return sdk && sdk->Status() == engine::sdk::ConsentStatus::Required;
}

void ConsentManager::ResetConsent() {
  if (ConsentSdk* sdk = ConsentSdk::Current()) sdk->Reset();
}

void ConsentManager::OpenPlugin() const {
  // The old handle is dropped first and the new one is stored only after Init succeeded. If the
  // constructor or Init throws, the handle stays null and the reads fall back to their defaults.
  sharedPreferencesHelperClass.reset();
  try {
    auto plugin =
        std::make_shared<engine::sdk::PreferencesPlugin>(BuildSettings::Current().SharedPrefsHelperClass);
    plugin->Init();
    sharedPreferencesHelperClass = std::move(plugin);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("preferences plug-in unavailable: ") + e.what());
  }
}

std::string ConsentManager::GetSharedPrefsString(const std::string& key,
                                                 const std::string& defaultValue) const {
  try {
    // Throwing sends a null handle down the same path as a failed read: one warning, then the
    // default.
    if (!sharedPreferencesHelperClass) throw std::runtime_error("no plug-in");
    return sharedPreferencesHelperClass->GetString(key, defaultValue);
  } catch (const std::exception& e) {
    engine::Log::Warning("reading " + key + " failed: " + e.what());
    return defaultValue;
  }
}

int ConsentManager::GetSharedPrefsInt(const std::string& key, int defaultValue) const {
  try {
    if (!sharedPreferencesHelperClass) throw std::runtime_error("no plug-in");
    return sharedPreferencesHelperClass->GetInt(key, defaultValue);
  } catch (const std::exception& e) {
    engine::Log::Warning("reading " + key + " failed: " + e.what());
    return defaultValue;
  }
}

bool ConsentManager::IsGDPR() const {
  OpenPlugin();
  // A value that is missing or cannot be read becomes 0, so the regulation then counts as not
  // applying.
  return GetSharedPrefsInt(ConsentSdk::KeyGdprApplies, 0) == 1;
}

bool ConsentManager::CanShowAds() const {
  return Answer(kAdsConsentPurposes);
}

bool ConsentManager::CanShowPersonalizedAds() const {
  return Answer(kPersonalizedConsentPurposes);
}

// Both conditions must hold. Take vendor consent and vendor interest present, purpose consents
// "1000000000" and purpose interests "0100001011". Purpose 1 has consent and purposes 2, 7, 9 and
// 10 have interest, so CanShowAds is true. CanShowPersonalizedAds is false, because position 3 of
// the consents is '0'.
bool ConsentManager::Answer(const std::vector<int>& consentPurposes) const {
  OpenPlugin();
  const std::string purposeConsent = GetSharedPrefsString(ConsentSdk::KeyPurposeConsents, "");
  const std::string purposeLI = GetSharedPrefsString(ConsentSdk::KeyPurposeLegitimateInterests, "");
  const std::string vendorConsent = GetSharedPrefsString(ConsentSdk::KeyVendorConsents, "");
  const std::string vendorLI = GetSharedPrefsString(ConsentSdk::KeyVendorLegitimateInterests, "");
  const bool hasVendorConsent = HasAttribute(vendorConsent, VendorId);
  const bool hasVendorLI = HasAttribute(vendorLI, VendorId);
  // HasConsentFor needs the vendor's consent, so the vendor's legitimate interest alone never
  // gives a true answer.
  return HasConsentFor(consentPurposes, purposeConsent, hasVendorConsent) &&
         HasConsentOrLegitimateInterestFor(kLegitimateInterestPurposes, purposeConsent, purposeLI,
                                           hasVendorConsent, hasVendorLI);
}

bool ConsentManager::HasAttribute(const std::string& input, int index) {
  // The length test must come before the access. For vendor 755 the string needs at least 755
  // characters and the one at offset 754 is read; a shorter string means no.
  return index >= 1 && input.size() >= static_cast<std::size_t>(index) &&
         input[static_cast<std::size_t>(index - 1)] == '1';
}

bool ConsentManager::HasConsentFor(const std::vector<int>& purposes, const std::string& purposeConsent,
                                   bool hasVendorConsent) {
  if (!hasVendorConsent) return false;
  // An empty purpose list passes once the vendor has consent.
  for (int p : purposes)
    if (!HasAttribute(purposeConsent, p)) return false;
  return true;
}

bool ConsentManager::HasConsentOrLegitimateInterestFor(const std::vector<int>& purposes,
                                                       const std::string& purposeConsent,
                                                       const std::string& purposeLI, bool hasVendorConsent,
                                                       bool hasVendorLI) {
  for (int p : purposes) {
    const bool byInterest = hasVendorLI && HasAttribute(purposeLI, p);
    const bool byConsent = hasVendorConsent && HasAttribute(purposeConsent, p);
    // The basis is chosen per purpose, so one may pass by interest and the next by consent; a
    // single purpose with neither fails the whole list.
    if (!byInterest && !byConsent) return false;
  }
  return true;
}
