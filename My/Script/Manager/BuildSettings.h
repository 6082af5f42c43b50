#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One platform's identifiers of the three ad networks' accounts.
struct AdNetworkIds {
  // Network A: ad units (publisher prefix, a slash, a 10-digit number) and test devices.
  std::string aUnitIDBanner, aUnitIDRect, aUnitIDInste, aUnitIDReward, aUnitIDLaunchAd;
  std::vector<std::string> aTestDeviceIds;
  // Network B: the SDK key and ad units of 16 hexadecimal digits.
  std::string bSdkKey, bUnitIDBanner, bUnitIDInste, bUnitIDReward, bUnitIDMrec;
  // Network C: the game id and placements.
  std::string cGameID, cUnitIDInste, cUnitIDReward;
  bool cIsTestMode = false;
};

// The build settings shipped with the game (assets/settings.json, or the file given with
// --settings): server addresses, the check keys, the maker's pages and store addresses, the ad
// networks' identifiers and the consent settings. Nothing of it is written in code.
struct BuildSettings {
  std::string DefaultAppSVURL;
  std::string URLBase;
  std::string KeyForHashHead;
  std::string KeyForHashTail;
  std::string URLTovrinHPWorkJP;
  std::string URLTovrinHPWorkEN;
  std::string URLNonPersonalizedAds;
  std::string URLStoreAndroid;
  std::string URLStoreIOS;
  // A promotion's store jump: the store's details address, followed by the maker's package
  // prefix and the promotion's jump target.
  std::string URLStoreAndroidDetails;
  std::string MyAppPackagePrefix;
  std::string SKU = "1301";
  // Ad identifiers: the Android build's and every other platform's.
  AdNetworkIds AdIdsAndroid;
  AdNetworkIds AdIdsOther;
  // The platform-side class through which the consent values are read.
  std::string SharedPrefsHelperClass;
  // Devices on which the consent request's debug geography (the EEA) applies.
  std::vector<std::string> ConsentTestDeviceIds;
  // How the ad and consent SDKs of this desktop build behave: a file next to the settings.
  std::string AdsSimulationFile;
  // Certificates (PEM) of a CA trusted for HTTPS beside the system's, for a private deployment
  // or a test host; a path relative to the settings file's folder. Empty: the system's alone.
  std::string ExtraCAFile;

  // The identifiers for the platform the game runs on.
  const AdNetworkIds& AdIds() const;

  // The settings in use; empty values until Load ran.
  static const BuildSettings& Current();
  // Reads the file; on failure keeps empty values, logs one line and returns false.
  static bool Load(const std::string& file);
  // The settings of a file, or nullopt with `error` naming the file and what is wrong with it.
  static std::optional<BuildSettings> Read(const std::string& file, std::string& error);
  // The settings a JSON object gives, or nullopt when the text is not one.
  static std::optional<BuildSettings> Parse(std::string_view text);
  static void Set(BuildSettings settings);
};
