/*
 * Works out whether the player must be asked for consent, hands out consent forms and writes the
 * answer to the preference store. A successful Update has to come first: it settles the region and
 * decides whether LoadForm can deliver a form. ConsentForm::Show then opens the one view owned by
 * the overlay and passes its answer to StoreAnswer. Results are posted through the runtime instead
 * of being called on the spot, while the stored status outlives the two in-memory flags.
 */
#include "engine/sdk/ConsentSdk.h"

#include <algorithm>

#include "engine/sdk/ConsentFormView.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {
namespace {
// Purposes that stand on legitimate interest unless the player objects: basic ads, ad
// measurement, market research, product development.
constexpr int kLegitimateInterestPurposes[] = {2, 7, 9, 10};

// Vendor n is the character at index n - 1, so the string is 755 long and only its last character
// can be '1'.
std::string VendorBits(bool on) {
  std::string bits(ConsentSdk::VendorId, '0');
  if (on) bits[ConsentSdk::VendorId - 1] = '1';
  return bits;
}
}  // namespace

ConsentSdk* ConsentSdk::Current() {
  SdkRuntime* r = SdkRuntime::Current();
  return r ? &r->consent() : nullptr;
}

ConsentStatus ConsentSdk::Status() const {
  // A status stored earlier is not reported until an Update has succeeded on this object.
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
  // The override needs both a debug geography and this device's id in the list. With region EEA,
  // NotEEA and a listed id, inEea turns false; with an unlisted id it stays true.
  if (parameters.debugSettings.geography != DebugGeography::Disabled &&
      std::find(ids.begin(), ids.end(), s.deviceId) != ids.end())
    inEea = parameters.debugSettings.geography == DebugGeography::EEA;
  // Region and failure are fixed at the time of the call, so settings changed during the latency
  // do not affect this request.
  runtime_.Post(b.updateLatencySec, [this, fails = b.updateFails, inEea, onDone = std::move(onDone)] {
    // A failure leaves the stored values and both flags as they were, so an earlier successful
    // Update still counts.
    if (fails) {
      if (onDone) onDone(FormError{1, "consent information could not be updated"});
      return;
    }
    {
      SharedPreferences& prefs = runtime_.prefs();
      SharedPreferences::Editor edit(prefs);  // saved once, before the game hears of it
      const int stored = prefs.GetInt(KeyStatus, 0);
      prefs.PutInt(KeyGdprApplies, inEea ? 1 : 0);
      // Outside the region the status becomes NotRequired even over an earlier answer. Inside it,
      // Obtained (3) is kept so the player is not asked again, and anything else, such as
      // NotRequired (1), becomes Required (2).
      if (!inEea) {
        prefs.PutInt(KeyStatus, static_cast<int>(ConsentStatus::NotRequired));
      } else if (stored != static_cast<int>(ConsentStatus::Obtained)) {
        prefs.PutInt(KeyStatus, static_cast<int>(ConsentStatus::Required));
      }
    }
    updated_ = true;
    // Depends on the region alone, so a form can still be loaded after an answer to let the player
    // change it.
    formAvailable_ = inEea;
    if (onDone) onDone(std::nullopt);
  });
}

void ConsentSdk::LoadForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
  const ConsentBehaviour& b = runtime_.settings().consent;
  // Availability is read now, not when the latency ends: a LoadForm issued before Update has
  // completed fails even if that Update finishes in the meantime.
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

void ConsentSdk::Reset() {
  SharedPreferences& prefs = runtime_.prefs();
  SharedPreferences::Editor edit(prefs);
  for (const char* key : {KeyGdprApplies, KeyPurposeConsents, KeyPurposeLegitimateInterests,
                          KeyVendorConsents, KeyVendorLegitimateInterests, KeyPolicyVersion, KeyStatus})
    prefs.Remove(key);
  // Clearing both flags makes Status return Unknown and LoadForm fail until another Update
  // succeeds.
  updated_ = false;
  formAvailable_ = false;
}

void ConsentSdk::StoreAnswer(const ConsentChoice& choice) {
  SharedPreferences& prefs = runtime_.prefs();
  SharedPreferences::Editor edit(prefs);
  // Purpose n is the character at index n - 1, so a full refusal gives "0000000000".
  std::string purposes(10, '0');
  for (std::size_t i = 0; i < 10; ++i)
    if (choice.purposes[i]) purposes[i] = '1';
  // All or nothing: with the flag set, purposes 2, 7, 9 and 10 give "0100001011", whatever the
  // purpose switches say.
  std::string interests(10, '0');
  if (choice.legitimateInterest)
    for (int p : kLegitimateInterestPurposes) interests[static_cast<std::size_t>(p - 1)] = '1';
  prefs.PutInt(KeyGdprApplies, 1);
  prefs.PutString(KeyPurposeConsents, purposes);
  prefs.PutString(KeyPurposeLegitimateInterests, interests);
  prefs.PutString(KeyVendorConsents, VendorBits(choice.vendor));
  prefs.PutString(KeyVendorLegitimateInterests, VendorBits(choice.legitimateInterest));
  prefs.PutInt(KeyPolicyVersion, 4);
  // Obtained means the player has answered, not agreed; a refusal is stored the same way.
  prefs.PutInt(KeyStatus, static_cast<int>(ConsentStatus::Obtained));
}

bool ConsentSdk::formShowing() const {
  return runtime_.overlay().consentForm().showing();
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
  SdkRuntime* runtime = SdkRuntime::Current();
  if (!runtime) return;
  // Moves the callback out of the parameter, so it can run only once and only on a path that
  // returns right after.
  auto fail = [runtime, &onDismissed](const char* why) {
    runtime->Post(0.0, [why, done = std::move(onDismissed)] {
      if (done) done(FormError{3, why});
    });
  };
  if (shown_) return fail("this consent form was shown already");
  if (runtime->settings().consent.showFails) return fail("the consent form could not be shown");
  ConsentFormView& view = runtime->overlay().consentForm();
  if (view.showing()) return fail("another consent form is showing");
  // Set after every check has passed, so a form refused because of a setting or another open form
  // can be tried again.
  shown_ = true;
  // The answer is stored before the dismissal is posted, so the game reads the new values in its
  // callback. The form object itself is not captured and may be released while the view is still
  // up.
  view.Show([runtime, done = std::move(onDismissed)](const ConsentChoice& choice) {
    runtime->consent().StoreAnswer(choice);
    runtime->Post(0.0, [done] {
      if (done) done(std::nullopt);
    });
  });
}

}  // namespace engine::sdk
