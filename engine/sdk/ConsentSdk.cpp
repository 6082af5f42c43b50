/*
 * Finds out whether the player has to be asked for consent, shows the form and keeps the answer in
 * the preference store as a TC string with matching plain keys. Update settles the status and
 * whether a form is available, LoadForm then hands out a ConsentForm, and its Show opens the
 * overlay's view and passes the answer to StoreAnswer. StoredChoice reads the TC string back, not
 * the plain keys, to set the switches for the next showing. The updated_ and formAvailable_ flags
 * live in memory, so every run of the app needs a successful Update first.
 */
#include "engine/sdk/ConsentSdk.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/ConsentFormView.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/sdk/TcString.h"

namespace engine::sdk {
namespace {
// TC string times count tenths of a second: 24 × 60 × 60 × 10 = 864,000 to a day.
constexpr std::int64_t DecisecondsPerDay = 864'000;

// Vendor ids count from 1, so vendor 755 sits at index 754. A refusal still gives 755 characters,
// all '0'.
std::string VendorBits(bool on) {
  std::string bits(ConsentSdk::VendorId, '0');
  if (on) bits[ConsentSdk::VendorId - 1] = '1';
  return bits;
}

// Index 0 stands for purpose 1: with only purposes 1 and 3 set, eleven flags give "10100000000".
template <std::size_t N>
std::string Bits(const std::array<bool, N>& set) {
  std::string out(N, '0');
  for (std::size_t i = 0; i < N; ++i)
    if (set[i]) out[i] = '1';
  return out;
}

// Positions count from 1, and one past the end reads as not set, so a short string never grants
// anything extra: Bit("101", 3) is true, Bit("101", 4) is false.
bool Bit(const std::string& set, int position) {
  return position >= 1 && set.size() >= static_cast<std::size_t>(position) &&
         set[static_cast<std::size_t>(position - 1)] == '1';
}

// The form speaks the device's language; the string says which.
std::string ConsentLanguage() {
  const PlatformServices* platform = PlatformServices::Current();
  return platform && platform->device.IsJapanese() ? "JA" : "EN";
}

// A missing string and an unreadable one both give nullopt, but only the second is logged, since
// having no string is normal before the first answer.
std::optional<TcCore> StoredCore(const SharedPreferences& prefs) {
  const std::string text = prefs.GetString(ConsentSdk::KeyTcString, "");
  if (text.empty()) return std::nullopt;
  std::string error;
  auto core = DecodeTcString(text, error);
  if (!core) Log::Warning("the stored TC string cannot be read: " + error);
  return core;
}
}  // namespace

ConsentSdk* ConsentSdk::Current() {
  SdkRuntime* r = SdkRuntime::Current();
  return r ? &r->consent() : nullptr;
}

// Stays Unknown until an Update has succeeded in this run, even if an earlier run stored Obtained.
// The range check keeps a stray stored number from being cast to a value the enum doesn't have.
ConsentStatus ConsentSdk::Status() const {
  if (!updated_) return ConsentStatus::Unknown;
  const int stored = runtime_.prefs().GetInt(KeyStatus, 0);
  return stored >= 0 && stored <= 3 ? static_cast<ConsentStatus>(stored) : ConsentStatus::Unknown;
}

void ConsentSdk::Update(const ConsentRequestParameters& parameters,
                        std::function<void(std::optional<FormError>)> onDone) {
  const SdkSettings& s = runtime_.settings();
  const ConsentBehaviour& b = s.consent;
  bool inEea = s.region == ConsentRegion::EEA;
  const auto& ids = parameters.debugSettings.testDeviceHashedIds;
  // The debug geography needs this device's id in the test list; otherwise the region from the
  // settings stands.
  if (parameters.debugSettings.geography != DebugGeography::Disabled &&
      std::find(ids.begin(), ids.end(), s.deviceId) != ids.end())
    inEea = parameters.debugSettings.geography == DebugGeography::EEA;
  runtime_.Post(b.updateLatencySec, [this, fails = b.updateFails, inEea, onDone = std::move(onDone)] {
    // A failed update touches neither the flags nor the store, so an earlier success in the same
    // run still counts.
    if (fails) {
      if (onDone) onDone(FormError{1, "consent information could not be updated"});
      return;
    }
    {
      SharedPreferences& prefs = runtime_.prefs();
      SharedPreferences::Editor edit(prefs);  // saved once, before the game hears of it
      const int stored = prefs.GetInt(KeyStatus, 0);
      prefs.PutInt(KeyGdprApplies, inEea ? 1 : 0);
      // Outside the region NotRequired replaces even Obtained, while the TC string stays. If a
      // later update finds the player inside again, the status becomes Required and the form opens
      // with the old answer's switches.
      if (!inEea) {
        prefs.PutInt(KeyStatus, static_cast<int>(ConsentStatus::NotRequired));
      } else if (stored != static_cast<int>(ConsentStatus::Obtained)) {
        prefs.PutInt(KeyStatus, static_cast<int>(ConsentStatus::Required));
      }
    }
    updated_ = true;
    formAvailable_ = inEea;
    if (onDone) onDone(std::nullopt);
  });
}

void ConsentSdk::LoadForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
  const ConsentBehaviour& b = runtime_.settings().consent;
  // Availability is taken at the time of the call, so an Update that completes during the load
  // latency doesn't rescue this load.
  const bool fails = b.formLoadFails || !formAvailable_;
  runtime_.Post(b.formLoadLatencySec, [fails, available = formAvailable_, onLoaded = std::move(onLoaded)] {
    if (!onLoaded) return;
    if (fails) {
      onLoaded(nullptr, FormError{2, available ? "the consent form could not be loaded"
                                               : "no consent form is available"});
      return;
    }
    onLoaded(std::make_shared<ConsentForm>(), std::nullopt);
  });
}

// With the TC string gone the next answer also gets a new creation day, and Status returns to
// Unknown until Update has run again.
void ConsentSdk::Reset() {
  SharedPreferences& prefs = runtime_.prefs();
  SharedPreferences::Editor edit(prefs);
  for (const char* key :
       {KeyGdprApplies, KeyPurposeConsents, KeyPurposeLegitimateInterests, KeyVendorConsents,
        KeyVendorLegitimateInterests, KeyPolicyVersion, KeyTcString, KeyCmpSdkId, KeyCmpSdkVersion,
        KeyPurposeOneTreatment, KeyUseNonStandardTexts, KeyPublisherCC, KeySpecialFeaturesOptIns, KeyStatus})
    prefs.Remove(key);
  updated_ = false;
  formAvailable_ = false;
}

// Builds the TC string and the plain keys from one TcCore so that they agree. Integer division
// rounds the time down to a whole day: 1,700,000,000 seconds are 17,000,000,000 deciseconds, or
// 19,675 full days, stored as 16,999,200,000.
void ConsentSdk::StoreAnswer(const ConsentChoice& choice) {
  SharedPreferences& prefs = runtime_.prefs();
  const CmpIdentity& cmp = runtime_.settings().consent.cmp;
  TcCore core;
  // Day granularity, as TCF v2.2 asks: the string tells when, not to the second.
  const std::int64_t today =
      static_cast<std::int64_t>(runtime_.UtcNow().ToUnixSeconds() * 10.0) / DecisecondsPerDay * DecisecondsPerDay;
  // Read before the new string replaces the old one, so the creation day survives a changed answer
  // and only the update day moves.
  const auto previous = StoredCore(prefs);
  core.createdDeciseconds = previous ? previous->createdDeciseconds : today;
  core.lastUpdatedDeciseconds = today;
  core.cmpId = cmp.id;
  core.cmpVersion = cmp.version;
  core.consentScreen = 1;
  core.consentLanguage = ConsentLanguage();
  core.vendorListVersion = cmp.vendorListVersion;
  core.policyVersion = PolicyVersion;
  core.isServiceSpecific = true;
  core.useNonStandardTexts = false;
  core.specialFeatureOptIns = "00";  // precise geolocation and device scanning are never asked for
  core.purposeConsents = Bits(choice.purposes);
  std::array<bool, ConsentChoice::PurposeCount> interests{};
  for (int p : ConsentChoice::InterestPurposes)
    interests[static_cast<std::size_t>(p - 1)] = choice.interests[static_cast<std::size_t>(p - 1)];
  // The loop above copies the interest purposes alone, so a flag set for another one, such as
  // purpose 1, never reaches the string.
  core.purposeLegitimateInterests = Bits(interests);
  core.purposeOneTreatment = false;
  core.publisherCountry = cmp.publisherCountry;
  core.vendorConsents = VendorBits(choice.vendor);
  core.vendorLegitimateInterests = VendorBits(choice.vendorInterest);

  SharedPreferences::Editor edit(prefs);
  prefs.PutString(KeyTcString, EncodeTcString(core));
  prefs.PutInt(KeyCmpSdkId, core.cmpId);
  prefs.PutInt(KeyCmpSdkVersion, core.cmpVersion);
  prefs.PutInt(KeyPolicyVersion, core.policyVersion);
  prefs.PutInt(KeyGdprApplies, 1);
  prefs.PutString(KeyPublisherCC, core.publisherCountry);
  prefs.PutInt(KeyPurposeOneTreatment, core.purposeOneTreatment ? 1 : 0);
  prefs.PutInt(KeyUseNonStandardTexts, core.useNonStandardTexts ? 1 : 0);
  prefs.PutString(KeySpecialFeaturesOptIns, core.specialFeatureOptIns);
  prefs.PutString(KeyPurposeConsents, core.purposeConsents);
  prefs.PutString(KeyPurposeLegitimateInterests, core.purposeLegitimateInterests);
  prefs.PutString(KeyVendorConsents, core.vendorConsents);
  prefs.PutString(KeyVendorLegitimateInterests, core.vendorLegitimateInterests);
  // Update looks for this value and leaves it alone inside the region, which keeps an answered
  // player from going back to Required.
  prefs.PutInt(KeyStatus, static_cast<int>(ConsentStatus::Obtained));
}

std::optional<ConsentChoice> ConsentSdk::StoredChoice() const {
  const auto core = StoredCore(runtime_.prefs());
  if (!core) return std::nullopt;
  ConsentChoice c;
  for (int p = 1; p <= ConsentChoice::PurposeCount; ++p) {
    c.purposes[static_cast<std::size_t>(p - 1)] = Bit(core->purposeConsents, p);
    c.interests[static_cast<std::size_t>(p - 1)] =
        ConsentChoice::IsInterestPurpose(p) && Bit(core->purposeLegitimateInterests, p);
  }
  c.vendor = Bit(core->vendorConsents, VendorId);
  c.vendorInterest = Bit(core->vendorLegitimateInterests, VendorId);
  return c;
}

bool ConsentSdk::formShowing() const {
  return runtime_.overlay().consentForm().showing();
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
  SdkRuntime* runtime = SdkRuntime::Current();
  if (!runtime) return;
  // Moves the callback out of onDismissed, so it can be used once; each failing check therefore
  // returns straight away.
  auto fail = [runtime, &onDismissed](const char* why) {
    runtime->Post(0.0, [why, done = std::move(onDismissed)] {
      if (done) done(FormError{3, why});
    });
  };
  if (shown_) return fail("this consent form was shown already");
  if (runtime->settings().consent.showFails) return fail("the consent form could not be shown");
  ConsentFormView& view = runtime->overlay().consentForm();
  if (view.showing()) return fail("another consent form is showing");
  // Set only after the checks have passed, so a form refused because another was up can be shown
  // later.
  shown_ = true;
  const ConsentChoice start = runtime->consent().StoredChoice().value_or(ConsentChoice::RejectAll());
  // The callback captures the runtime and not this form, so the caller may release the form while
  // the view is up.
  view.Show(start, [runtime, done = std::move(onDismissed)](const ConsentChoice& choice) {
    // Stored before the completion is posted, so the game already finds the new values when it is
    // told.
    runtime->consent().StoreAnswer(choice);
    runtime->Post(0.0, [done] {
      if (done) done(std::nullopt);
    });
  });
}

}  // namespace engine::sdk
