// The consent manager: its three answers from stored IAB TCF values, and its start steps.
#include <optional>

#include "GameFixture.h"
#include "My/Script/Manager/ConsentManager.h"
#include "engine/core/Scene.h"
#include "engine/sdk/ConsentSdk.h"
#include "engine/sdk/PreferencesPlugin.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/EventSystem.h"

namespace {
using engine::sdk::ConsentSdk;

// Positions in `on` count from 1, so each is shifted down by one: Bits({2, 7}, 10) gives
// "0100001000". They must lie in 1..length, as 0 or anything larger would write outside the
// string.
std::string Bits(std::initializer_list<int> on, std::size_t length) {
  std::string s(length, '0');
  for (int i : on) s[static_cast<std::size_t>(i - 1)] = '1';
  return s;
}
const std::string AllTen = "1111111111";
// The shortest string that can answer yes for vendor 755. Bits({1}, 754) in the table below ends
// one character before that place.
const std::string Vendor755 = Bits({755}, 755);
}  // namespace

class ConsentManagerTest : public GameTest {
 protected:
  ConsentManagerTest() : events(engine) {
    // The base fixture has already stored its settings, so they are read back, changed in one
    // field and stored again. Starting from an empty BuildSettings would lose its server
    // addresses.
    BuildSettings s = BuildSettings::Current();
    s.SharedPrefsHelperClass = engine::sdk::PreferencesPlugin::ClassName;
    BuildSettings::Set(s);
    sdks.emplace(engine, dir);
  }
  ~ConsentManagerTest() override { sdks.reset(); }

  // `json` has to be valid: the parsed result is dereferenced at once, without a look at `error`.
  void Region(const char* json) {
    std::string error;
    sdks->Configure(*engine::sdk::SdkSettings::Parse(json, error));
  }
  // The builder runs inside LoadScene and fills `consent`, so the reference is good as soon as
  // that call returns.
  ConsentManager& Start() {
    engine.scenes().Register("Consent", [this](engine::Scene& s) {
      consent = &s.CreateObject("AppManager").AddComponent<ConsentManager>();
    });
    engine.scenes().LoadScene("Consent");
    return *consent;
  }
  // An empty string or nullopt means the key is absent, not stored empty. All five keys are
  // removed first so that nothing from the previous case is left to answer for this one.
  void Store(const std::optional<int>& applies, const std::string& purposes, const std::string& interests,
             const std::string& vendor, const std::string& vendorInterest) {
    auto& p = sdks->prefs();
    for (const char* k : {ConsentSdk::KeyGdprApplies, ConsentSdk::KeyPurposeConsents,
                          ConsentSdk::KeyPurposeLegitimateInterests, ConsentSdk::KeyVendorConsents,
                          ConsentSdk::KeyVendorLegitimateInterests})
      p.Remove(k);
    if (applies) p.PutInt(ConsentSdk::KeyGdprApplies, *applies);
    if (!purposes.empty()) p.PutString(ConsentSdk::KeyPurposeConsents, purposes);
    if (!interests.empty()) p.PutString(ConsentSdk::KeyPurposeLegitimateInterests, interests);
    if (!vendor.empty()) p.PutString(ConsentSdk::KeyVendorConsents, vendor);
    if (!vendorInterest.empty()) p.PutString(ConsentSdk::KeyVendorLegitimateInterests, vendorInterest);
  }
  // Press and release go into separate frames at the place found before the press. An element that
  // is not on the active interface gives false and no input.
  bool Tap(const std::string& name) {
    auto p = events.LocateActiveUi(name);
    if (!p) return false;
    engine.input().Push({engine::PointerAction::Down, *p, -1});
    engine.StepFrame();
    engine.input().Push({engine::PointerAction::Up, *p, -1});
    engine.StepFrame();
    return true;
  }

  engine::EventSystem events;
  std::optional<engine::sdk::SdkRuntime> sdks;
  ConsentManager* consent = nullptr;
};

TEST_F(ConsentManagerTest, AnswersFromTheStoredTcfValues) {
  // Basic ads need consent to purpose 1, and 2, 7, 9 and 10 by consent or by interest, each with
  // the matching vendor bit. Interests alone do not give personalized ads. The ad answers do not
  // hang on the applies value: with 0 stored and everything consented both are still yes, and with
  // nothing stored both are no.
  const struct {
    const char* name;
    std::optional<int> applies;
    std::string purposes, interests, vendor, vendorInterest;
    bool gdpr, ads, personalized;
  } cases[] = {
      {"nothing stored", std::nullopt, "", "", "", "", false, false, false},
      {"all consented", 1, AllTen, "", Vendor755, "", true, true, true},
      {"vendor list too short", 1, AllTen, "", Bits({1}, 754), "", true, false, false},
      {"purpose 1 and interests", 1, "1", Bits({2, 7, 9, 10}, 10), Vendor755, Vendor755, true, true, false},
      {"basic ads refused", 1, Bits({1, 3, 4, 5, 6, 7, 8, 9, 10}, 10), "", Vendor755, "", true, false, false},
      {"interests without the vendor's", 1, "1", Bits({2, 7, 9, 10}, 10), Vendor755, "", true, false, false},
      {"interests only, no consent", 1, "", AllTen, "", Vendor755, true, false, false},
      {"regulation does not apply", 0, AllTen, AllTen, Vendor755, Vendor755, false, true, true},
      {"an unexpected applies value", 2, "", "", "", "", false, false, false},
  };
  // One manager serves all the cases, so its answers must come from the values stored at the time
  // of the call and not from a copy taken at start.
  ConsentManager& c = Start();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Store(k.applies, k.purposes, k.interests, k.vendor, k.vendorInterest);
    EXPECT_EQ(c.IsGDPR(), k.gdpr);
    EXPECT_EQ(c.IsDisplayConsentButton(), k.gdpr);
    EXPECT_EQ(c.CanShowAds(), k.ads);
    EXPECT_EQ(c.CanShowPersonalizedAds(), k.personalized);
  }
}

TEST_F(ConsentManagerTest, BitTestsCountFromOneAndNeedTheWholeString) {
  // In "01" place 2 is the set one. Place 3 lies past the end and place 0 before the start, and
  // both must answer no instead of reading outside the string.
  EXPECT_TRUE(ConsentManager::HasAttribute("01", 2));
  EXPECT_FALSE(ConsentManager::HasAttribute("01", 1));
  EXPECT_FALSE(ConsentManager::HasAttribute("01", 3));
  EXPECT_FALSE(ConsentManager::HasAttribute("", 1));
  EXPECT_FALSE(ConsentManager::HasAttribute("1", 0));
  // An empty list of purposes has nothing left to refuse, so this test passes even without strings
  // or flags. HasConsentFor still says no for an empty list when its last argument is false.
  EXPECT_TRUE(ConsentManager::HasConsentOrLegitimateInterestFor({}, "", "", false, false));
  EXPECT_FALSE(ConsentManager::HasConsentFor({}, AllTen, false));
}

TEST_F(ConsentManagerTest, WithoutThePlugInEveryReadIsItsDefault) {
  BuildSettings s = BuildSettings::Current();
  s.SharedPrefsHelperClass = "com.example.Missing";
  BuildSettings::Set(s);
  // Full consent is stored directly through the SDK's preferences, so each "no" below comes from
  // the class that cannot be found and not from missing values.
  Store(1, AllTen, AllTen, Vendor755, Vendor755);
  ConsentManager& c = Start();
  EXPECT_FALSE(c.IsGDPR());
  EXPECT_FALSE(c.CanShowAds());
  EXPECT_EQ(c.GetSharedPrefsString(ConsentSdk::KeyPurposeConsents, "d"), "d");
}

TEST_F(ConsentManagerTest, InTheEeaTheFormShowsAtStartAndItsEndRunsTheHandler) {
  Region(R"({"region": "EEA"})");
  ConsentManager& c = Start();
  int ends = 0;
  // Set before the first frame is stepped, so no end of the form can slip by uncounted.
  c.callbackConsentFormEnd = [&] { ++ends; };
  Frames(30);
  EXPECT_TRUE(c.IsConsentFormLoaded);
  EXPECT_FALSE(c.IsSkipConsent);
  EXPECT_TRUE(c.IsConsentStatusRequired());
  // Rejecting is an answer too: the handler runs and the status is no longer required, while the
  // regulation still applies and ads stay off.
  ASSERT_TRUE(Tap("OnClickConsentRejectAll"));
  Frames(2);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(c.formShown);
  EXPECT_FALSE(c.IsConsentStatusRequired());
  EXPECT_TRUE(c.IsGDPR());
  EXPECT_FALSE(c.CanShowAds());
  // A fresh form is ready: the settings dialog can open it again.
  Frames(30);
  c.ShowForm();
  Frames(1);
  ASSERT_TRUE(Tap("OnClickConsentAcceptAll"));
  Frames(2);
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(c.CanShowPersonalizedAds());
}

TEST_F(ConsentManagerTest, OutsideTheEeaConsentIsSkipped) {
  Region(R"({"region": "other"})");
  ConsentManager& c = Start();
  Frames(30);
  EXPECT_TRUE(c.IsSkipConsent);
  EXPECT_FALSE(c.IsConsentFormLoaded);
  EXPECT_FALSE(c.IsGDPR());
}

TEST_F(ConsentManagerTest, AFormClosedWithAnErrorRunsNoHandlerAndLoadsNoNewForm) {
  Region(R"({"region": "EEA", "consent": {"showFails": true}})");
  ConsentManager& c = Start();
  int ends = 0;
  c.callbackConsentFormEnd = [&] { ++ends; };
  Frames(30);
  EXPECT_TRUE(c.IsConsentFormLoaded);
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(c.formShown);
  // The failed form is the one still held; showing it again only fails again.
  c.ShowForm();
  Frames(30);
  EXPECT_EQ(ends, 0);
}

TEST_F(ConsentManagerTest, AFailedUpdateIsTriedAgainLessAndLessOftenUntilOneSucceeds) {
  Region(R"({"region": "EEA", "consent": {"updateFails": true, "updateLatency": 0}})");
  ConsentManager& c = Start();
  // Each failure waits twice as long as the one before, up to five minutes.
  std::vector<double> waits;
  // The ninth wait begins after 3 + 6 + 12 + 24 + 48 + 96 + 192 + 300 = 681 s, so 1300 s at 30
  // frames a second is ample and only stops a run that hangs.
  for (int frame = 0; frame < 30 * 1300 && waits.size() < 9; ++frame) {
    const double before = c.updateRetryDelay();
    engine.StepFrame();
    // The delay is 0 while no wait is pending, so a wait is noted where it turns from 0 to
    // positive. That way the two equal waits of 300 at the end count as two.
    if (before == 0.0 && c.updateRetryDelay() > 0.0) waits.push_back(c.updateRetryDelay());
  }
  EXPECT_EQ(c.updateAttempts(), 9);
  EXPECT_EQ(waits, (std::vector<double>{3, 6, 12, 24, 48, 96, 192, 300, 300}));
  EXPECT_FALSE(c.IsGDPR()) << "nothing written while no update succeeds";
  EXPECT_FALSE(c.IsConsentFormLoaded);
  // The network comes back: the next try finds the regulation applies and asks at once.
  Region(R"({"region": "EEA", "consent": {"updateLatency": 0}})");
  // One second more than the longest wait, so the retry already pending falls due in this stretch
  // whenever it began.
  Frames(30 * 301);
  EXPECT_TRUE(c.IsGDPR());
  EXPECT_TRUE(c.IsConsentFormLoaded);
  EXPECT_TRUE(events.LocateActiveUi("OnClickConsentAcceptAll").has_value());
}
