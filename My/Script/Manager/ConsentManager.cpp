/*
 * Runs the advertising consent flow as a chain of SDK callbacks and answers ad questions from the
 * strings that flow leaves stored. Start requests an information update; its success leads to
 * loading a form, which is shown if consent is required or a player is waiting. A failed update is
 * retried by a delayed coroutine, while a failed load or showing waits for the next ShowForm.
 * Flags carry the state between callbacks, so the order in which they are set and cleared matters.
 * The answers stand apart from the chain and read the stored values afresh on every call.
 */
#include "My/Script/Manager/ConsentManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/CommonMessageDialog.h"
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
// Contains purpose 1 as well, so for the same stored strings a yes to personalised ads implies a
// yes to ads.
const std::vector<int> kPersonalizedConsentPurposes{1, 3, 4};
const std::vector<int> kLegitimateInterestPurposes{2, 7, 9, 10};
}  // namespace

void ConsentManager::Start() {
  IsConsentFormLoaded = false;
  IsSkipConsent = false;
  RequestConsentInfoUpdate();
}

void ConsentManager::RequestConsentInfoUpdate() {
  ConsentSdk* sdk = ConsentSdk::Current();
  // The retry coroutine and ShowForm can both arrive here; a second request is dropped while one
  // is under way, and the running one's callback serves both.
  if (!sdk || updating_) return;
  engine::sdk::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.debugSettings.geography = engine::sdk::DebugGeography::EEA;
  request.debugSettings.testDeviceHashedIds = BuildSettings::Current().ConsentTestDeviceIds;
  // Set before the call, so that a callback arriving at once would clear it and not be
  // overwritten.
  updating_ = true;
  ++updateAttempts_;
  sdk->Update(request, engine::BindToLife<std::optional<engine::sdk::FormError>>(
                           *this, [this](std::optional<engine::sdk::FormError> e) { OnConsentInfoUpdated(e); }));
}

void ConsentManager::OnConsentInfoUpdated(const std::optional<engine::sdk::FormError>& error) {
  updating_ = false;
  if (error) {
    engine::Log::Warning("consent information update failed: " + error->message);
    // Until an update succeeds no network may start: try again, less and less often.
    if (!retryPending_) {
      // One wait at a time: ShowForm can start an update during a wait, and its failure must not
      // start a second coroutine.
      retryPending_ = true;
      StartCoroutine(RetryUpdateAfter(updateRetryDelay_));
    }
    FailRequest();
    return;
  }
  infoUpdated_ = true;
  // After failed tries the configuration has loaded long ago: its check is asked for again once
  // the answer is known (below and when the form has loaded).
  recovered_ = updateAttempts_ > 1;
  updateRetryDelay_ = UpdateRetryFirstSeconds;
  ConsentSdk* sdk = ConsentSdk::Current();
  if (!sdk) return;
  if (sdk->IsConsentFormAvailable()) {
    LoadConsentForm();
  } else {
    // No form will come, so the flow ends here: a waiting player is told, and the ads check need
    // not wait for an answer.
    IsSkipConsent = true;
    FailRequest();
    RecheckAds();
  }
}

// Acts once per recovery. Success on the first try leaves updateAttempts_ at 1 and nothing
// happens; success on the second makes it 2, and the configuration is loaded again.
void ConsentManager::RecheckAds() {
  if (!recovered_) return;
  recovered_ = false;
  if (AppManager* app = AppManager::Instance()) app->LoadWebConfig();
}

engine::Task ConsentManager::RetryUpdateAfter(double seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  // Cleared before the new request, otherwise a further failure could not schedule the next wait.
  retryPending_ = false;
  // An update started by ShowForm may have succeeded during the wait.
  if (infoUpdated_) co_return;
  // Doubled before the request, so its failure already waits the longer time: 3, 6, 12, 24, 48,
  // 96, 192, then 300 seconds, as 384 exceeds the cap.
  updateRetryDelay_ = std::min(updateRetryDelay_ * 2.0, UpdateRetryMaxSeconds);
  RequestConsentInfoUpdate();
}

void ConsentManager::LoadConsentForm() {
  ConsentSdk* sdk = ConsentSdk::Current();
  // A call during a load can be dropped without losing a player's request: formRequested_ is
  // looked at when the form arrives.
  if (!sdk || loading_) return;
  loading_ = true;
  sdk->LoadForm(
      engine::BindToLife<std::shared_ptr<engine::sdk::ConsentForm>, std::optional<engine::sdk::FormError>>(
          *this, [this](std::shared_ptr<engine::sdk::ConsentForm> form, std::optional<engine::sdk::FormError> e) {
            OnLoadConsentForm(std::move(form), e);
          }));
}

void ConsentManager::OnLoadConsentForm(std::shared_ptr<engine::sdk::ConsentForm> form,
                                       const std::optional<engine::sdk::FormError>& error) {
  loading_ = false;
  if (error || !form) {
    engine::Log::Warning("consent form load failed: " + (error ? error->message : std::string("no form")));
    FailRequest();
    return;
  }
  _consentForm = std::move(form);
  IsConsentFormLoaded = true;
  // A waiting player gets the form even when consent is not required; the loading dialog is closed
  // first.
  if (formRequested_) {
    formRequested_ = false;
    if (AppManager* app = AppManager::Instance(); app && app->commonMsgDlg) app->commonMsgDlg->HideDialog();
    playerAsked_ = true;
    PresentForm();
  } else if (IsConsentStatusRequired()) {
    PresentForm();
  } else {
    RecheckAds();
  }
}

void ConsentManager::ShowForm() {
  if (_consentForm && !_consentForm->shown()) {
    playerAsked_ = true;
    return PresentForm();
  }
  // No form to show (none came yet, or the last load failed): fetch one and say so.
  formRequested_ = true;
  // Cancel withdraws the request but not the load: the form is still kept when it arrives, and
  // shown then only if consent is required.
  if (AppManager* app = AppManager::Instance())
    app->ShowCommonMessageDialog(AppManager::IsJP() ? "同意フォームを読み込んでいます…" : "Loading the consent form…",
                                 AppManager::IsJP() ? "キャンセル" : "Cancel", false,
                                 engine::BindToLife<>(*this, [this] { formRequested_ = false; }), "", "", false,
                                 nullptr);
  // Started after the dialog is up, so that the message of a quick failure follows the loading
  // text.
  if (!infoUpdated_) {
    RequestConsentInfoUpdate();
  } else {
    LoadConsentForm();
  }
}

// Silent unless a player is waiting, so background failures raise no dialog. Clearing the flag
// first gives one message per request.
void ConsentManager::FailRequest() {
  if (!formRequested_) return;
  formRequested_ = false;
  if (AppManager* app = AppManager::Instance())
    app->ShowCommonMessageDialog(
        AppManager::IsJP() ? "同意フォームを読み込めませんでした。接続を確認して、もう一度お試しください。"
                           : "The consent form could not be loaded. Check your connection and try again.");
}

void ConsentManager::PresentForm() {
  if (!_consentForm) return;
  _consentForm->Show(engine::BindToLife<std::optional<engine::sdk::FormError>>(
      *this, [this](std::optional<engine::sdk::FormError> e) { OnShowForm(e); }));
}

void ConsentManager::OnShowForm(const std::optional<engine::sdk::FormError>& error) {
  if (error) {
    engine::Log::Warning("consent form failed: " + error->message);
    // The player who asked hears of it; the next tap tries again.
    if (std::exchange(playerAsked_, false)) {
      // FailRequest speaks only for a waiting request, so the flag is raised just for this call,
      // which clears it again.
      formRequested_ = true;
      FailRequest();
    }
    return;
  }
  playerAsked_ = false;
  formShown = true;
  // When this load ends with consent no longer required, it also reaches RecheckAds, so a recovery
  // that led to a form has its check after the player answered.
  LoadConsentForm();  // a fresh form for the next ShowForm
  if (callbackConsentFormEnd) callbackConsentFormEnd();
}

bool ConsentManager::IsConsentStatusRequired() const {
  const ConsentSdk* sdk = ConsentSdk::Current();
  return sdk && sdk->Status() == engine::sdk::ConsentStatus::Required;
}

void ConsentManager::ResetConsent() {
  if (ConsentSdk* sdk = ConsentSdk::Current()) sdk->Reset();
}

void ConsentManager::OpenPlugin() const {
  // Dropped first, so that a failed Init leaves null and the getters return their defaults, not
  // values from an old handle.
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
    // Thrown to share the handler below: a null handle is logged and answered with the default,
    // like a failed read.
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
  return GetSharedPrefsInt(ConsentSdk::KeyGdprApplies, 0) == 1;
}

bool ConsentManager::CanShowAds() const {
  return Answer(kAdsConsentPurposes);
}

bool ConsentManager::CanShowPersonalizedAds() const {
  return Answer(kPersonalizedConsentPurposes);
}

// A failed read gives an empty string, which holds no consent, so the answer is then no. Whether
// the regulation applies is not considered here; IsGDPR tells that.
bool ConsentManager::Answer(const std::vector<int>& consentPurposes) const {
  OpenPlugin();
  const std::string purposeConsent = GetSharedPrefsString(ConsentSdk::KeyPurposeConsents, "");
  const std::string purposeLI = GetSharedPrefsString(ConsentSdk::KeyPurposeLegitimateInterests, "");
  const std::string vendorConsent = GetSharedPrefsString(ConsentSdk::KeyVendorConsents, "");
  const std::string vendorLI = GetSharedPrefsString(ConsentSdk::KeyVendorLegitimateInterests, "");
  const bool hasVendorConsent = HasAttribute(vendorConsent, VendorId);
  const bool hasVendorLI = HasAttribute(vendorLI, VendorId);
  return HasConsentFor(consentPurposes, purposeConsent, hasVendorConsent) &&
         HasConsentOrLegitimateInterestFor(kLegitimateInterestPurposes, purposeConsent, purposeLI,
                                           hasVendorConsent, hasVendorLI);
}

// With "101", index 1 and 3 are true, 2 is false, and 4 lies past the end and is false. The lower
// bound is tested first because index 0 would read before the string.
bool ConsentManager::HasAttribute(const std::string& input, int index) {
  return index >= 1 && input.size() >= static_cast<std::size_t>(index) &&
         input[static_cast<std::size_t>(index - 1)] == '1';
}

bool ConsentManager::HasConsentFor(const std::vector<int>& purposes, const std::string& purposeConsent,
                                   bool hasVendorConsent) {
  if (!hasVendorConsent) return false;
  for (int p : purposes)
    if (!HasAttribute(purposeConsent, p)) return false;
  return true;
}

// Each purpose may rest on its own basis. With both vendor flags set, consent "0100000000" covers
// 2 and interest "0000001011" covers 7, 9 and 10, so the result is true; without hasVendorLI it
// fails at 7.
bool ConsentManager::HasConsentOrLegitimateInterestFor(const std::vector<int>& purposes,
                                                       const std::string& purposeConsent,
                                                       const std::string& purposeLI, bool hasVendorConsent,
                                                       bool hasVendorLI) {
  for (int p : purposes) {
    const bool byInterest = hasVendorLI && HasAttribute(purposeLI, p);
    const bool byConsent = hasVendorConsent && HasAttribute(purposeConsent, p);
    if (!byInterest && !byConsent) return false;
  }
  return true;
}
