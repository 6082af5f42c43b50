#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdk {

class SdkRuntime;
struct ConsentChoice;

// The consent SDK: it finds out whether the privacy regulation applies to this player, loads
// and shows the consent form, and keeps the answer as IAB TCF v2 values under the standard keys
// of the app's default preference store ("IABTCF_gdprApplies", "IABTCF_PurposeConsents", …).
// Every completion is delivered on the main thread at a frame boundary.

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  // The debug geography applies only on these devices.
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings debugSettings;
};

struct FormError {
  int code = 0;
  std::string message;
};

class ConsentForm {
 public:
  // Once per form; `onDismissed` gets nothing when the player answered, an error otherwise.
  void Show(std::function<void(std::optional<FormError>)> onDismissed);
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

class ConsentSdk {
 public:
  // The keys and the vendor this app's ads come through.
  static constexpr const char* KeyGdprApplies = "IABTCF_gdprApplies";
  static constexpr const char* KeyPurposeConsents = "IABTCF_PurposeConsents";
  static constexpr const char* KeyPurposeLegitimateInterests = "IABTCF_PurposeLegitimateInterests";
  static constexpr const char* KeyVendorConsents = "IABTCF_VendorConsents";
  static constexpr const char* KeyVendorLegitimateInterests = "IABTCF_VendorLegitimateInterests";
  static constexpr const char* KeyPolicyVersion = "IABTCF_PolicyVersion";
  static constexpr const char* KeyTcString = "IABTCF_TCString";
  static constexpr const char* KeyCmpSdkId = "IABTCF_CmpSdkID";
  static constexpr const char* KeyCmpSdkVersion = "IABTCF_CmpSdkVersion";
  static constexpr const char* KeyPurposeOneTreatment = "IABTCF_PurposeOneTreatment";
  static constexpr const char* KeyUseNonStandardTexts = "IABTCF_UseNonStandardTexts";
  static constexpr const char* KeyPublisherCC = "IABTCF_PublisherCC";
  static constexpr const char* KeySpecialFeaturesOptIns = "IABTCF_SpecialFeaturesOptIns";
  static constexpr const char* KeyStatus = "ConsentSdk_status";
  // TCF v2.2.
  static constexpr int PolicyVersion = 4;
  static constexpr int VendorId = 755;

  explicit ConsentSdk(SdkRuntime& runtime) : runtime_(runtime) {}

  static ConsentSdk* Current();

  void Update(const ConsentRequestParameters& parameters,
              std::function<void(std::optional<FormError>)> onDone);
  bool IsConsentFormAvailable() const { return formAvailable_; }
  void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded);
  ConsentStatus Status() const;
  // Forgets the answer and the stored TCF values; the next Update starts over.
  void Reset();

  // The TCF values for an answer, written to the preference store: the TC string and every
  // plain key it stands for.
  void StoreAnswer(const ConsentChoice& choice);
  // The last answer, read back from the stored TC string; nullopt before the first (or when
  // the stored string cannot be read).
  std::optional<ConsentChoice> StoredChoice() const;
  bool formShowing() const;

 private:
  friend class ConsentForm;
  SdkRuntime& runtime_;
  bool formAvailable_ = false;
  bool updated_ = false;
};

}  // namespace engine::sdk
