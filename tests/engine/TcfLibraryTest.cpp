// The consent values we write, decoded by the IAB's published TC-string library: every field
// of its reading must agree with the plain keys stored beside the string.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "SdkFixture.h"
#include "TcfKeys.h"

using namespace engine::sdk;
using nlohmann::json;

namespace {
// Where setup-deps keeps the npm packages of the tests.
std::filesystem::path NpmFolder() {
  // An empty variable counts as unset, because *dir looks at the first character. BRONDEL_NPM_DIR
  // is taken as it stands, while the two fallbacks get the brondel/npm folder appended.
  if (const char* dir = std::getenv("BRONDEL_NPM_DIR"); dir && *dir) return dir;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    return std::filesystem::path(cache) / "brondel" / "npm";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/") / ".cache" / "brondel" / "npm";
}

// Runs the command through the shell and collects what it prints. A pipe that cannot be opened
// gives an empty string, just like a command that prints nothing, so callers judge by the text
// alone.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    ::pclose(pipe);
  }
  return out;
}

// Turns a bit string into the ids it sets, counting from 1: "0101" gives {2, 4}. Zeros at the end
// add nothing, so a field padded to 24 bits and its key of 11 characters give the same list.
std::vector<int> SetIds(const std::string& bits) {
  std::vector<int> ids;
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') ids.push_back(static_cast<int>(i) + 1);
  return ids;
}
}  // namespace

class TcfLibraryTest : public SdkTest {
 protected:
  // Answers a fresh form with the taps and returns the stored values.
  void Answer(const std::vector<std::string>& taps) {
    std::string error;
    // The settings go in before the consent SDK is used. Its answers arrive while frames run on
    // the manual clock, hence the half second (15 frames) after the update and again after the
    // load.
    sdks->Configure(*SdkSettings::Parse(R"({"region": "EEA"})", error));
    ConsentSdk& c = sdks->consent();
    c.Update({}, nullptr);
    Seconds(0.5);
    std::shared_ptr<ConsentForm> form;
    // The callback's copy of the pointer keeps the form alive beyond the callback, through Show
    // and the taps.
    c.LoadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
    Seconds(0.5);
    ASSERT_NE(form, nullptr);
    form->Show(nullptr);
    Frames(1);
    // The order of the taps counts: Tap returns false when its object is not up at that moment. It
    // steps two frames itself, one for the press and one for the release.
    for (const auto& tap : taps) ASSERT_TRUE(Tap(tap)) << tap;
    Frames(1);
  }
};

TEST_F(TcfLibraryTest, TheIabLibraryReadsWhatThePlainKeysSay) {
  // The package's own package.json stands for the installed library, so an empty npm folder is
  // noticed before node is started.
  const std::filesystem::path package = NpmFolder() / "node_modules" / "@iabtcf" / "core" / "package.json";
  const std::string node = Output("command -v node 2>/dev/null");
  if (node.empty() || !std::filesystem::exists(package)) {
    const std::string why = "needs node and @iabtcf/core in " + NpmFolder().string() + " (scripts/setup-deps.sh)";
    // On a CI machine a missing tool is a failure, so the comparison cannot drop out there
    // unnoticed. FAIL returns from the test, so the skip is reached only elsewhere.
    if (std::getenv("CI")) FAIL() << why;
    GTEST_SKIP() << why;
  }
  // The partial answer taps purpose 1 and purpose 11, the first and last of the eleven, so a
  // reading that is off by one place would show at either end.
  const struct {
    const char* name;
    std::vector<std::string> taps;
  } answers[] = {
      {"accept", {"OnClickConsentAcceptAll"}},
      {"refusal", {"OnClickConsentRejectAll"}},
      {"partial",
       {"OnClickConsentManage", "OnClickConsentPurpose1", "OnClickConsentPurpose3", "OnClickConsentPurpose11",
        "OnClickConsentInterest7", "OnClickConsentInterest9", "OnClickConsentVendor755", "OnClickConsentSave"}},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.name);
    // The three answers share one fixture and one preferences store. Without the reset the second
    // round would start from the first one's stored answer.
    sdks->consent().Reset();
    Answer(a.taps);
    const SharedPreferences& p = sdks->prefs();
    const std::string text = ExpectTcStringMatchesKeys(p);
    // The string goes unquoted into the shell command below, so it has to be one word of base64url
    // characters. The match covers the whole text, so an empty string fails, and so does a dot,
    // which would begin a further TC string segment.
    ASSERT_TRUE(std::regex_match(text, std::regex("[A-Za-z0-9_-]+"))) << text;
    std::string error;
    const auto ours = DecodeTcString(text, error);
    ASSERT_TRUE(ours) << error;

    // NODE_PATH lets the script find the package from outside its folder. Error output is merged
    // into the result, so a crash of node appears in the assertion's message.
    const std::string out = Output("NODE_PATH='" + (NpmFolder() / "node_modules").string() + "' node '" +
                                BRONDEL_TCF_DECODE_SCRIPT + "' " + text + " 2>&1");
    // Built with the key names and value types the script prints, because the two objects are
    // compared whole. Times are stored in tenths of a second and compared in milliseconds: 15
    // becomes 1500.
    const json mine = {{"version", ours->version},
                       {"created", ours->createdDeciseconds * 100},
                       {"lastUpdated", ours->lastUpdatedDeciseconds * 100},
                       {"cmpId", ours->cmpId},
                       {"cmpVersion", ours->cmpVersion},
                       {"consentScreen", ours->consentScreen},
                       {"consentLanguage", ours->consentLanguage},
                       {"vendorListVersion", ours->vendorListVersion},
                       {"policyVersion", ours->policyVersion},
                       {"isServiceSpecific", ours->isServiceSpecific},
                       {"useNonStandardTexts", ours->useNonStandardTexts},
                       {"specialFeatureOptins", SetIds(ours->specialFeatureOptIns)},
                       {"purposeConsents", SetIds(ours->purposeConsents)},
                       {"purposeLegitimateInterests", SetIds(ours->purposeLegitimateInterests)},
                       {"purposeOneTreatment", ours->purposeOneTreatment},
                       {"publisherCountryCode", ours->publisherCountry},
                       {"vendorConsents", SetIds(ours->vendorConsents)},
                       {"vendorLegitimateInterests", SetIds(ours->vendorLegitimateInterests)},
                       {"publisherRestrictions", ours->publisherRestrictions}};
    std::printf("%s: %s\n  our reader:  %s\n  IAB library: %s", a.name, text.c_str(), mine.dump().c_str(),
                out.c_str());
    // Parsing without exceptions turns bad output into a discarded value, which is not an object,
    // so the next assertion reports the raw text.
    const json lib = json::parse(out, nullptr, false);
    ASSERT_TRUE(lib.is_object()) << out;
    // The message is evaluated only when the assertion fails, so the lookup in the const object
    // happens only when the key exists.
    ASSERT_FALSE(lib.contains("error")) << lib["error"];
    EXPECT_EQ(lib, mine) << "the two readers differ";
    // From here the library's reading is mostly held against the plain keys directly, so a mistake
    // shared by our writer and our reader cannot hide.
    EXPECT_EQ(lib["version"], 2);
    EXPECT_EQ(lib["created"], ours->createdDeciseconds * 100);
    EXPECT_EQ(lib["lastUpdated"], ours->lastUpdatedDeciseconds * 100);
    EXPECT_EQ(lib["cmpId"], p.GetInt(ConsentSdk::KeyCmpSdkId, -1));
    EXPECT_EQ(lib["cmpVersion"], p.GetInt(ConsentSdk::KeyCmpSdkVersion, -1));
    EXPECT_EQ(lib["consentScreen"], ours->consentScreen);
    EXPECT_EQ(lib["consentLanguage"], "EN");
    EXPECT_EQ(lib["vendorListVersion"], ours->vendorListVersion);
    EXPECT_EQ(lib["policyVersion"], p.GetInt(ConsentSdk::KeyPolicyVersion, -1));
    EXPECT_EQ(lib["isServiceSpecific"], true);
    // A missing key would read as false here, but ExpectTcStringMatchesKeys has already compared
    // the same key with -1 as its default, which neither 0 nor 1 matches.
    EXPECT_EQ(lib["useNonStandardTexts"], p.GetInt(ConsentSdk::KeyUseNonStandardTexts, -1) == 1);
    EXPECT_EQ(lib["specialFeatureOptins"], SetIds(p.GetString(ConsentSdk::KeySpecialFeaturesOptIns, "")));
    EXPECT_EQ(lib["purposeConsents"], SetIds(p.GetString(ConsentSdk::KeyPurposeConsents, "")));
    EXPECT_EQ(lib["purposeLegitimateInterests"],
              SetIds(p.GetString(ConsentSdk::KeyPurposeLegitimateInterests, "")));
    EXPECT_EQ(lib["purposeOneTreatment"], p.GetInt(ConsentSdk::KeyPurposeOneTreatment, -1) == 1);
    EXPECT_EQ(lib["publisherCountryCode"], p.GetString(ConsentSdk::KeyPublisherCC, ""));
    EXPECT_EQ(lib["vendorConsents"], SetIds(p.GetString(ConsentSdk::KeyVendorConsents, "")));
    EXPECT_EQ(lib["vendorLegitimateInterests"], SetIds(p.GetString(ConsentSdk::KeyVendorLegitimateInterests, "")));
    EXPECT_EQ(lib["publisherRestrictions"], 0);
  }
}
