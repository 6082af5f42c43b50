/*
 * Reads the application's settings from a JSON file into one value shared by the whole process.
 * Load passes the file through Read and Parse and puts the result in place through Set, after
 * which Current hands it out by reference. The shared value is replaced only after the whole text
 * has parsed as an object, so a failed Load leaves the earlier settings standing. Before the first
 * Set, readers get a default-built value.
 */
#include "My/Script/Manager/BuildSettings.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonReader.h"
#include "engine/platform/PlatformServices.h"

namespace {
BuildSettings& Storage() {
  // Built on first use, so it does not depend on the order in which static objects start. Set
  // assigns into this same object: a reference taken from Current stays valid and then shows the
  // new values.
  static BuildSettings settings;
  return settings;
}
// Fills the ids for one platform. A network whose object is absent is skipped, and its fields in
// out keep what they held.
void ReadAdIds(const engine::JsonReader& ids, AdNetworkIds& out) {
  if (auto a = ids.Object("AdsNetworkA")) {
    a->Read("unitIDBanner", out.aUnitIDBanner);
    a->Read("unitIDRect", out.aUnitIDRect);
    a->Read("unitIDInste", out.aUnitIDInste);
    a->Read("unitIDReward", out.aUnitIDReward);
    a->Read("unitIDLaunchAd", out.aUnitIDLaunchAd);
    a->Read("testDeviceIds", out.aTestDeviceIds);
  }
  if (auto b = ids.Object("AdsNetworkB")) {
    b->Read("sdkKey", out.bSdkKey);
    b->Read("unitIDBanner", out.bUnitIDBanner);
    b->Read("unitIDInste", out.bUnitIDInste);
    b->Read("unitIDReward", out.bUnitIDReward);
    b->Read("unitIDMrec", out.bUnitIDMrec);
  }
  if (auto c = ids.Object("AdsNetworkC")) {
    c->Read("gameID", out.cGameID);
    c->Read("unitIDInste", out.cUnitIDInste);
    c->Read("unitIDReward", out.cUnitIDReward);
    c->Read("isTestMode", out.cIsTestMode);
  }
}
}  // namespace

const AdNetworkIds& BuildSettings::AdIds() const {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  const bool android = platform && platform->device.platform() == engine::RuntimePlatform::Android;
  // Every platform but Android, and also a run without platform services, gets the other set.
  return android ? AdIdsAndroid : AdIdsOther;
}

const BuildSettings& BuildSettings::Current() {
  return Storage();
}

void BuildSettings::Set(BuildSettings settings) {
  Storage() = std::move(settings);
}

bool BuildSettings::Load(const std::string& file) {
  std::string error;
  std::optional<BuildSettings> settings = Read(file, error);
  if (!settings) {
    engine::Log::Error(error + "; the server and pages are off");
    return false;
  }
  Set(std::move(*settings));
  return true;
}

// Writes error only on failure, so a caller should look at it only when the result is empty.
std::optional<BuildSettings> BuildSettings::Read(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  // Opening a directory as a stream can succeed on some systems, so it is ruled out by name;
  // otherwise it would be reported as bad JSON. A missing path gives "no such file", an existing
  // one that cannot be opened "not a readable file".
  if (!in || engine::Files::IsDirectory(file)) {
    error = "cannot read the settings file '" + file + "': " +
            (engine::Files::Exists(file) ? "not a readable file" : "no such file");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::optional<BuildSettings> settings = Parse(text.str());
  if (!settings) error = "the settings file '" + file + "' is not a JSON object";
  return settings;
}

std::optional<BuildSettings> BuildSettings::Parse(std::string_view text) {
  engine::JsonReader json;
  if (!json.ParseObject(text)) return std::nullopt;
  BuildSettings s;
  json.Read("DefaultAppSVURL", s.DefaultAppSVURL);
  json.Read("URLBase", s.URLBase);
  json.Read("KeyForHashHead", s.KeyForHashHead);
  json.Read("KeyForHashTail", s.KeyForHashTail);
  json.Read("URLTovrinHPWorkJP", s.URLTovrinHPWorkJP);
  json.Read("URLTovrinHPWorkEN", s.URLTovrinHPWorkEN);
  json.Read("URLNonPersonalizedAds", s.URLNonPersonalizedAds);
  json.Read("URLStoreAndroid", s.URLStoreAndroid);
  json.Read("URLStoreIOS", s.URLStoreIOS);
  json.Read("URLStoreAndroidDetails", s.URLStoreAndroidDetails);
  json.Read("MyAppPackagePrefix", s.MyAppPackagePrefix);
  json.Read("SKU", s.SKU);
  // Each level is optional: with no "Android" object, for example, AdIdsAndroid keeps its defaults
  // while "Other" is still read.
  if (auto ids = json.Object("AdNetworkIDs")) {
    if (auto android = ids->Object("Android")) ReadAdIds(*android, s.AdIdsAndroid);
    if (auto other = ids->Object("Other")) ReadAdIds(*other, s.AdIdsOther);
  }
  json.Read("SharedPrefsHelperClass", s.SharedPrefsHelperClass);
  json.Read("ConsentTestDeviceIds", s.ConsentTestDeviceIds);
  json.Read("AdsSimulationFile", s.AdsSimulationFile);
  json.Read("ExtraCAFile", s.ExtraCAFile);
  return s;
}
