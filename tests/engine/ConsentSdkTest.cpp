// The consent SDK stand-in: regions, the form's answers as IAB TCF values, failures and the
// preference store they live in.
#include <filesystem>
#include <fstream>

#include "SdkFixture.h"
#include "TcfKeys.h"
#include "engine/sdk/ConsentFormView.h"
#include "engine/sdk/ConsentSdk.h"

using namespace engine::sdk;

namespace {
// Builds the vendor string to expect: 755 characters, one per vendor counted from 1, so vendor 755
// sits at index 754. Vendor(false) is 755 zeros and not an empty string, which means the stored
// length is compared too.
std::string Vendor(bool on) {
  std::string bits(755, '0');
  if (on) bits[754] = '1';
  return bits;
}
}  // namespace

class ConsentSdkTest : public SdkTest {
 protected:
  // Parses the JSON and applies it to the current SDK set. It may be called again mid-test to
  // switch settings, as the failure test does. ASSERT_TRUE leaves only this helper, so after a
  // parse error the calling test is marked failed but runs on.
  void Region(const char* json) {
    std::string error;
    auto s = SdkSettings::Parse(json, error);
    ASSERT_TRUE(s) << error;
    sdks->Configure(*s);
  }
  // Update, then load a form when one is available.
  std::shared_ptr<ConsentForm> UpdateAndLoad() {
    // Both calls report through callbacks that write to locals of this function, so the half
    // seconds must pass before it returns. The result is null when no form is available and also
    // when loading fails, because the load error is dropped.
    ConsentSdk& c = sdks->consent();
    bool updated = false;
    // The flag starts false and turns true only on a callback without an error, so a callback that
    // never comes fails the check below just as an error does.
    c.Update({}, [&](std::optional<FormError> e) { updated = !e; });
    Seconds(0.5);
    EXPECT_TRUE(updated);
    std::shared_ptr<ConsentForm> form;
    if (c.IsConsentFormAvailable()) {
      c.LoadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
      Seconds(0.5);
    }
    return form;
  }
  // Looks the store up on every call, so it stays right in the tests that destroy and rebuild the
  // SDK set.
  SharedPreferences& prefs() { return sdks->prefs(); }
};

TEST_F(ConsentSdkTest, OutsideTheEeaNoFormIsNeeded) {
  Region(R"({"region": "other"})");
  EXPECT_EQ(UpdateAndLoad(), nullptr);
  EXPECT_FALSE(sdks->consent().IsConsentFormAvailable());
  EXPECT_EQ(sdks->consent().Status(), ConsentStatus::NotRequired);
  // The fallback -1 differs from the expected 0, so the test passes only if the 0 was really
  // written. The other reads follow the same pattern.
  EXPECT_EQ(prefs().GetInt(ConsentSdk::KeyGdprApplies, -1), 0);
}

TEST_F(ConsentSdkTest, TheFormsAnswersBecomeTcfValuesAndTheStatusIsObtained) {
  // Each row plays its taps in order and names the strings they must leave. Character n-1 stands
  // for purpose n: tapping purposes 1, 2 and 11 gives "11000000001", and interest 7 alone gives
  // "00000010000". Accepting everything still leaves interests on for purposes 2, 7, 9 and 10
  // only.
  const struct {
    const char* name;
    std::vector<std::string> taps;
    const char* purposes;
    const char* interests;
    bool vendor, vendorInterest;
  } cases[] = {
      {"accept", {"OnClickConsentAcceptAll"}, "11111111111", "01000010110", true, true},
      {"reject", {"OnClickConsentRejectAll"}, "00000000000", "00000000000", false, false},
      // A first answer starts with every switch off: confirming untouched consents to nothing.
      {"untouched options", {"OnClickConsentManage", "OnClickConsentSave"}, "00000000000", "00000000000",
       false, false},
      {"partial",
       {"OnClickConsentManage", "OnClickConsentPurpose1", "OnClickConsentPurpose2", "OnClickConsentPurpose11",
        "OnClickConsentInterest7", "OnClickConsentVendor755", "OnClickConsentSave"},
       "11000000001",
       "00000010000",
       true,
       false},
      {"interest only",
       {"OnClickConsentManage", "OnClickConsentInterest2", "OnClickConsentInterest10",
        "OnClickConsentVendorInterest755", "OnClickConsentSave"},
       "00000000000",
       "01000000010",
       false,
       true},
  };
  Region(R"({"region": "EEA"})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row has to be a first answer. The options page opens with the last answer's switches,
    // so without this "interest only" would start from what "partial" left on, and the status
    // would not be back at Required.
    sdks->consent().Reset();
    std::shared_ptr<ConsentForm> form = UpdateAndLoad();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Required);
    // A counter and not a flag, so that a callback fired twice for one form fails the test too.
    int dismissed = 0;
    std::optional<FormError> error;
    form->Show([&](std::optional<FormError> e) {
      ++dismissed;
      error = e;
    });
    Frames(1);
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
    EXPECT_EQ(prefs().GetString(ConsentSdk::KeySpecialFeaturesOptIns, ""), "00");
    EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPublisherCC, ""), "JP");
    ExpectTcStringMatchesKeys(prefs());
    EXPECT_FALSE(Showing("OnClickConsentAcceptAll"));
  }
}

TEST_F(ConsentSdkTest, TheOptionsPageStartsFromTheLastAnswer) {
  Region(R"({"region": "EEA"})");
  ConsentFormView& view = sdks->overlay().consentForm();
  // Goes through a whole update, load and show, opens the options page and returns the draft
  // before any switch is touched. The lambda returns by value, so later taps don't alter the
  // result. The page is left open, and the caller has to close it before the next round.
  auto opened = [&] {
    std::shared_ptr<ConsentForm> form = UpdateAndLoad();
    form->Show(nullptr);
    Frames(1);
    EXPECT_TRUE(Tap("OnClickConsentManage"));
    return view.draft();
  };
  EXPECT_EQ(opened(), ConsentChoice::RejectAll()) << "nothing on before the first answer";
  ASSERT_TRUE(Tap("OnClickConsentBack"));
  ASSERT_TRUE(Tap("OnClickConsentAcceptAll"));
  EXPECT_EQ(opened(), ConsentChoice::AcceptAll());
  // Objecting to the legitimate interest of purpose 2 and of the vendor; consents stay.
  ASSERT_TRUE(Tap("OnClickConsentInterest2"));
  ASSERT_TRUE(Tap("OnClickConsentVendorInterest755"));
  ASSERT_TRUE(Tap("OnClickConsentSave"));
  // Accepting everything stored "01000010110"; the tap on interest 2 clears index 1 and leaves
  // "00000010110". A tap toggles, so these steps rely on the page having opened with the accepted
  // answer.
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeLegitimateInterests, ""), "00000010110");
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyVendorLegitimateInterests, ""), Vendor(false));
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeConsents, ""), "11111111111");
  // The same two objections written as a choice. The array counts from zero, so purpose 2 is
  // interests[1].
  ConsentChoice objected = ConsentChoice::AcceptAll();
  objected.interests[1] = false;
  objected.vendorInterest = false;
  EXPECT_EQ(opened(), objected);
  ASSERT_TRUE(Tap("OnClickConsentBack"));
  ASSERT_TRUE(Tap("OnClickConsentRejectAll"));
  EXPECT_EQ(opened(), ConsentChoice::RejectAll()) << "a refusal is not turned back into consent";
}

TEST_F(ConsentSdkTest, AnAnswerIsKeptAcrossStartsAndResetForgetsIt) {
  Region(R"({"region": "EEA"})");
  std::shared_ptr<ConsentForm> form = UpdateAndLoad();
  ASSERT_NE(form, nullptr);
  form->Show(nullptr);
  Frames(1);
  ASSERT_TRUE(Tap("OnClickConsentAcceptAll"));
  sdks.reset();  // the next start reads the file
  // The new set shares only the engine and the folder with the old one, so the answer it reports
  // below must have come from disk.
  sdks.emplace(engine, dir.string());
  Region(R"({"region": "EEA"})");
  UpdateAndLoad();
  EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Obtained);
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeConsents, ""), "11111111111");
  // Reset has to remove the keys, not blank them, which is why Contains is asked instead of
  // comparing values. The following update then finds no answer and goes back to Required in the
  // same region.
  sdks->consent().Reset();
  EXPECT_FALSE(prefs().Contains(ConsentSdk::KeyTcString));
  EXPECT_FALSE(prefs().Contains(ConsentSdk::KeyPurposeConsents));
  UpdateAndLoad();
  EXPECT_EQ(sdks->consent().Status(), ConsentStatus::Required);
}

TEST_F(ConsentSdkTest, FailuresEndTheStepWithAnError) {
  // Only the show step fails here: the update and the load must still succeed, or there would be
  // no form to show. The error comes through the callback that otherwise reports the dismissal,
  // and the form must not stay on screen.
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
  // Called directly because UpdateAndLoad expects the update to succeed.
  sdks->consent().Update({}, [&](std::optional<FormError> e) { updateError = e; });
  Seconds(0.5);
  EXPECT_TRUE(updateError);
}

TEST_F(ConsentSdkTest, TheDebugGeographyAppliesOnlyOnTestDevices) {
  Region(R"({"region": "other", "deviceId": "dev-1"})");
  // The region alone gives no form. The requested geography counts only if the device's own id is
  // in the list: "dev-2" does not match "dev-1", so the first update changes nothing, and the
  // second, with the matching id, makes a form available on the same instance.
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
  // The SDK set is closed first, so the next one has to load this text. The stream is a temporary
  // that closes at the end of the statement, which puts the text on disk before the set is
  // rebuilt.
  std::ofstream(dir / SharedPreferences::kFileName) << "{\"IABTCF_gdprApplies\": 1, \"IABTCF_Purpose";
  sdks.emplace(engine, dir.string());
  // The first pair of the damaged text is complete and says 1, yet 0 is expected: nothing is
  // salvaged from a file that does not parse as a whole.
  EXPECT_EQ(prefs().GetInt(ConsentSdk::KeyGdprApplies, 0), 0);
  EXPECT_EQ(prefs().GetString(ConsentSdk::KeyPurposeConsents, "none"), "none");
  prefs().PutString("k", "v");  // and the next write replaces it with a sound file
  SharedPreferences again(dir.string());
  EXPECT_EQ(again.GetString("k", ""), "v");
}

TEST_F(ConsentSdkTest, ValuesChangedUnderAnEditorReachTheFileTogetherWhenTheLastEditorEnds) {
  const std::filesystem::path file = dir / SharedPreferences::kFileName;
  // With the file gone, its existence later proves that a save took place. Removing a file that is
  // not there is no error.
  std::filesystem::remove(file);
  SharedPreferences store(dir.string());
  {
    SharedPreferences::Editor outer(store);
    store.PutInt("IABTCF_gdprApplies", 1);
    {
      // Editors nest. The end of this one must not save, because the outer one is still open; the
      // file is due only when the outer scope closes, and then with both values.
      SharedPreferences::Editor inner(store);
      store.PutString("IABTCF_PurposeConsents", "1010101010");
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "saved before the last editor ended";
    EXPECT_EQ(store.GetInt("IABTCF_gdprApplies", 0), 1);  // read back at once all the same
  }
  SharedPreferences reread(dir.string());
  EXPECT_EQ(reread.GetInt("IABTCF_gdprApplies", 0), 1);
  EXPECT_EQ(reread.GetString("IABTCF_PurposeConsents", ""), "1010101010");
  store.PutInt("IABTCF_gdprApplies", 0);  // without an editor: saved at once
  // A fresh store on the same folder reads what is on disk, and its fallback 1 differs from the 0
  // just written.
  EXPECT_EQ(SharedPreferences(dir.string()).GetInt("IABTCF_gdprApplies", 1), 0);
}

TEST(TcString, EncodesAndReadsBackEveryFieldInBothVendorEncodings) {
  TcCore c;
  // Both times need more than 32 bits, so a narrower field would lose digits. They lie 864,000
  // tenths of a second apart, one day, so swapping the two fields would show.
  c.createdDeciseconds = 17'000'000'000;
  c.lastUpdatedDeciseconds = 17'000'864'000;
  c.cmpId = 300;
  // 4095 fills a 12-bit field and the 63 below fills a 6-bit one, so both are tested at their
  // upper limit.
  c.cmpVersion = 4095;
  c.consentScreen = 63;
  c.consentLanguage = "JA";
  c.vendorListVersion = 48;
  c.specialFeatureOptIns = "01";
  c.purposeConsents = "10000000001";
  c.purposeLegitimateInterests = "01000010110";
  c.purposeOneTreatment = true;
  c.publisherCountry = "DE";
  c.vendorConsents = std::string(754, '0') + "1";     // one vendor: ranges are shorter
  c.vendorLegitimateInterests = "1011";               // dense: a bit field is shorter
  const std::string text = EncodeTcString(c);
  std::string error;
  // A second segment is joined on with a dot. The core must decode to the same values with it
  // there.
  const auto back = DecodeTcString(text + ".IFoEUQQgAIQwgIwQABAEAAAAOIAACAIAA", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->createdDeciseconds, c.createdDeciseconds);
  EXPECT_EQ(back->lastUpdatedDeciseconds, c.lastUpdatedDeciseconds);
  EXPECT_EQ(back->cmpId, 300);
  EXPECT_EQ(back->cmpVersion, 4095);
  EXPECT_EQ(back->consentScreen, 63);
  EXPECT_EQ(back->consentLanguage, "JA");
  EXPECT_EQ(back->vendorListVersion, 48);
  // This and the next field were not set above, so the test pins what is written when the caller
  // leaves them alone.
  EXPECT_EQ(back->policyVersion, 4);
  EXPECT_TRUE(back->isServiceSpecific);
  // Special features and purposes have fixed widths of 12 and 24 bits, so they come back padded
  // and not at the length given. The vendor strings further down keep their own lengths, 755 and
  // 4.
  EXPECT_EQ(back->specialFeatureOptIns, PadBits("01", 12));
  EXPECT_EQ(back->purposeConsents, PadBits(c.purposeConsents, 24));
  EXPECT_EQ(back->purposeLegitimateInterests, PadBits(c.purposeLegitimateInterests, 24));
  EXPECT_TRUE(back->purposeOneTreatment);
  EXPECT_EQ(back->publisherCountry, "DE");
  EXPECT_EQ(back->vendorConsents, c.vendorConsents);
  EXPECT_EQ(back->vendorLegitimateInterests, c.vendorLegitimateInterests);

  // Each refusal starts from a fresh copy of the valid core, so just one field is wrong at a time:
  // a digit in the language, then 25 purposes for 24 places.
  TcCore wrong = c;
  wrong.consentLanguage = "E1";
  EXPECT_THROW(EncodeTcString(wrong), std::invalid_argument);
  wrong = c;
  wrong.purposeConsents = std::string(25, '1');
  EXPECT_THROW(EncodeTcString(wrong), std::invalid_argument);
}

TEST(TcString, RefusesWhatIsNotAWellFormedCoreSegment) {
  TcCore c;
  c.createdDeciseconds = c.lastUpdatedDeciseconds = 17'000'000'000;
  c.vendorConsents = std::string(754, '0') + "1";
  const std::string good = EncodeTcString(c);
  std::string bad = good;
  bad[20] = '+';  // standard base64, not base64url
  // The 20 characters kept by the cut carry six bits each, 120 in all, which ends before the
  // purpose bits are reached.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only other segments", ".IFoEUQQgAIQwgIwQABAEAAAAOIAACAIAA"},
      {"not base64url", bad},
      {"cut inside a field", good.substr(0, 20)},
      {"version 1", "BOEFEAyOEFEAyAHABDENAI4AAAB9vABAASA"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Declared inside the loop, so each case must produce a message of its own.
    std::string error;
    EXPECT_FALSE(DecodeTcString(k.text, error));
    EXPECT_FALSE(error.empty());
  }
}
