// The consent SDK stand-in: regions, the form's answers as IAB TCF values, failures and the
// preference store they live in.
#include <filesystem>
#include <fstream>

#include "SdkFixture.h"
#include "engine/sdk/ConsentSdk.h"

using namespace engine::sdk;

namespace {
std::string Vendor(bool on) {
  std::string bits(755, '0');
  // TCF counts vendors from 1, so vendor 755 is the last character, at index 754.
  if (on) bits[754] = '1';
  return bits;
}
}  // namespace

class ConsentSdkTest : public SdkTest {
 protected:
  // Takes a whole settings document, not just a region: tests also pass failures and a device id
  // through it. It may be called again on the same SDK object to change the behaviour midway.
  void Region(const char* json) {
    std::string error;
    auto s = SdkSettings::Parse(json, error);
    ASSERT_TRUE(s) << error;
    sdks->Configure(*s);
  }
  // Update, then load a form when one is available.
  std::shared_ptr<ConsentForm> UpdateAndLoad() {
    ConsentSdk& c = sdks->consent();
    bool updated = false;
    // Expects the update to succeed, so a test of a failing update has to call Update itself.
    c.Update({}, [&](std::optional<FormError> e) { updated = !e; });
    Seconds(0.5);
    EXPECT_TRUE(updated);
    std::shared_ptr<ConsentForm> form;
    if (c.IsConsentFormAvailable()) {
      c.LoadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
      Seconds(0.5);
    }
    // Null when no form is available; callers outside the EEA rely on that.
    return form;
  }
  SharedPreferences& prefs() { return sdks->prefs(); }
};

TEST_F(ConsentSdkTest, OutsideTheEeaNoFormIsNeeded) {
  Region(R"({"region": "other"})");
  EXPECT_EQ(UpdateAndLoad(), nullptr);
  EXPECT_FALSE(sdks->consent().IsConsentFormAvailable());
  EXPECT_EQ(sdks->consent().Status(), ConsentStatus::NotRequired);
  // The default of -1 differs from the expected 0, so the check passes only if a 0 was really
  // stored.
  EXPECT_EQ(prefs().GetInt(ConsentSdk::KeyGdprApplies, -1), 0);
}

TEST_F(ConsentSdkTest, TheFormsAnswersBecomeTcfValuesAndTheStatusIsObtained) {
  const struct {
    const char* name;
    std::vector<std::string> taps;
    // One character per purpose, starting with purpose 1. "1100111111" has purposes 3 and 4 off;
    // "0100001011" has legitimate interest for 2, 7, 9 and 10.
    const char* purposes;
    const char* interests;
    bool vendor, vendorInterest;
  } cases[] = {
      {"accept", {"OnClickConsentAcceptAll"}, "1111111111", "0100001011", true, true},
      {"reject", {"OnClickConsentRejectAll"}, "0000000000", "0000000000", false, false},
      // Purposes 3 and 4 switched off on the options page; legitimate interest stands.
      {"custom",
       {"OnClickConsentManage", "OnClickConsentPurpose3", "OnClickConsentPurpose4", "OnClickConsentSave"},
       "1100111111",
       "0100001011",
       true,
       true},
      {"no vendor",
       {"OnClickConsentManage", "OnClickConsentVendor755", "OnClickConsentSave"},
       "1111111111",
       "0100001011",
       false,
       true},
  };
  Region(R"({"region": "EEA"})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the answer of the previous case would still stand and the status would not be
    // Required.
    sdks->consent().Reset();
    std::shared_ptr<ConsentForm> form = UpdateAndLoad();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Required);
    // Counted rather than flagged, so that a second dismissal would show up.
    int dismissed = 0;
    std::optional<FormError> error;
    form->Show([&](std::optional<FormError> e) {
      ++dismissed;
      error = e;
    });
    Frames(1);
    // The order of the taps matters: the options page has to be opened before its switches can be
    // tapped. A failed tap ends the test, since the later ones build on it.
    for (const auto& tap : c.taps) ASSERT_TRUE(Tap(tap)) << tap;
    Frames(1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(error);
    EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Obtained);
    EXPECT_EQ(prefs().GetInt(ConsentSdk::KeyGdprApplies, 0), 1);
    EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeConsents, ""), c.purposes);
    EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeLegitimateInterests, ""), c.interests);
    EXPECT_EQ(prefs().GetString(ConsentSdk::KeyVendorConsents, ""), Vendor(c.vendor));
    EXPECT_EQ(prefs().GetString(ConsentSdk::KeyVendorLegitimateInterests, ""), Vendor(c.vendorInterest));
    EXPECT_FALSE(Showing("OnClickConsentAcceptAll"));
  }
}

TEST_F(ConsentSdkTest, AnAnswerIsKeptAcrossStartsAndResetForgetsIt) {
  Region(R"({"region": "EEA"})");
  std::shared_ptr<ConsentForm> form = UpdateAndLoad();
  ASSERT_NE(form, nullptr);
  form->Show(nullptr);
  Frames(1);
  ASSERT_TRUE(Tap("OnClickConsentAcceptAll"));
  sdks.reset();  // the next start reads the file
  sdks.emplace(engine, dir.string());
  // Settings belong to the SDK object, so the new one has to be given the region again.
  Region(R"({"region": "EEA"})");
  UpdateAndLoad();
  EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Obtained);
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeConsents, ""), "1111111111");
  sdks->consent().Reset();
  EXPECT_FALSE(prefs().Contains(ConsentSdk::KeyPurposeConsents));
  UpdateAndLoad();
  EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Required);
}

TEST_F(ConsentSdkTest, FailuresEndTheStepWithAnError) {
  // Only showing fails here; the update and the load still work, so a form is there to be shown.
  Region(R"({"region": "EEA", "consent": {"showFails": true}})");
  std::shared_ptr<ConsentForm> form = UpdateAndLoad();
  ASSERT_NE(form, nullptr);
  std::optional<FormError> error;
  form->Show([&](std::optional<FormError> e) { error = e; });
  Frames(1);
  EXPECT_TRUE(error);
  EXPECT_FALSE(Showing("OnClickConsentAcceptAll"));

  Region(R"({"region": "EEA", "consent": {"updateFails": true}})");
  std::optional<FormError> updateError;
  sdks->consent().Update({}, [&](std::optional<FormError> e) { updateError = e; });
  Seconds(0.5);
  EXPECT_TRUE(updateError);
}

TEST_F(ConsentSdkTest, TheDebugGeographyAppliesOnlyOnTestDevices) {
  // The device is dev-1 and really outside the EEA. The first request lists dev-2, so its debug
  // geography is ignored; the second lists dev-1 and gets a form.
  Region(R"({"region": "other", "deviceId": "dev-1"})");
  ConsentRequestParameters request;
  request.debugSettings.geography = DebugGeography::EEA;
  request.debugSettings.testDeviceHashedIds = {"dev-2"};
  sdks->consent().Update(request, nullptr);
  Seconds(0.5);
  EXPECT_FALSE(sdks->consent().IsConsentFormAvailable());
  request.debugSettings.testDeviceHashedIds = {"dev-1"};
  sdks->consent().Update(request, nullptr);
  Seconds(0.5);
  EXPECT_TRUE(sdks->consent().IsConsentFormAvailable());
}

TEST_F(ConsentSdkTest, ADamagedPreferenceFileReadsAsDefaults) {
  sdks.reset();
  // The text breaks off inside a key. The temporary stream is closed at the end of this statement,
  // so the file is complete on disk before the SDK below reads it.
  std::ofstream(dir / SharedPreferences::kFileName) << "{\"IABTCF_gdprApplies\": 1, \"IABTCF_Purpose";
  sdks.emplace(engine, dir.string());
  // The value 1 stood before the break, yet the default comes back: nothing is salvaged from a
  // damaged file.
  EXPECT_EQ(prefs().GetInt(ConsentSdk::KeyGdprApplies, 0), 0);
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeConsents, "none"), "none");
  prefs().PutString("k", "v");  // and the next write replaces it with a sound file
  SharedPreferences again(dir.string());
  EXPECT_EQ(again.GetString("k", ""), "v");
}

TEST_F(ConsentSdkTest, ValuesChangedUnderAnEditorReachTheFileTogetherWhenTheLastEditorEnds) {
  const std::filesystem::path file = dir / SharedPreferences::kFileName;
  // With the old file gone, its mere existence shows whether a save has happened.
  std::filesystem::remove(file);
  SharedPreferences store(dir.string());
  {
    // Values are still put through the store; an editor only holds back saving while it lives.
    // Editors nest, and the end of the inner one does not save.
    SharedPreferences::Editor outer(store);
    store.PutInt("IABTCF_gdprApplies", 1);
    {
      SharedPreferences::Editor inner(store);
      store.PutString("IABTCF_PurposeConsents", "1010101010");
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "saved before the last editor ended";
    EXPECT_EQ(store.GetInt("IABTCF_gdprApplies", 0), 1);  // read back at once all the same
  }
  // A second store on the same folder sees only what reached the file, not the first store's
  // memory.
  SharedPreferences reread(dir.string());
  EXPECT_EQ(reread.GetInt("IABTCF_gdprApplies", 0), 1);
  EXPECT_EQ(reread.GetString("IABTCF_PurposeConsents", ""), "1010101010");
  store.PutInt("IABTCF_gdprApplies", 0);  // without an editor: saved at once
  EXPECT_EQ(SharedPreferences(dir.string()).GetInt("IABTCF_gdprApplies", 1), 0);
}
