#pragma once

#include <string>

// The build settings shipped with the game (assets/settings.json, or the file given with
// --settings): server addresses, the check keys, the maker's pages and store addresses. Nothing of
// it is written in code.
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
  std::string SKU = "1301";

  // The settings in use; empty values until Load ran.
  static const BuildSettings& Current();
  // Reads the file; on failure keeps empty values, logs one line and returns false.
  static bool Load(const std::string& file);
  static void Set(BuildSettings settings);
};
