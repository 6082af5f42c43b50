#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/sdk/ConsentSdk.h"
#include "engine/sdk/SharedPreferences.h"
#include "engine/sdk/TcString.h"

// A bit set as the TC string holds it: the key's bits, then zeros to the field's width.
inline std::string PadBits(const std::string& bits, std::size_t width) {
  return bits.size() >= width ? bits : bits + std::string(width - bits.size(), '0');
}

// Reads the stored TC string back with our own reader and holds every field against the plain
// key that says the same thing. Returns the string.
inline std::string ExpectTcStringMatchesKeys(const engine::sdk::SharedPreferences& prefs) {
  using engine::sdk::ConsentSdk;
  const std::string text = prefs.GetString(ConsentSdk::KeyTcString, "");
  std::string error;
  const auto core = engine::sdk::DecodeTcString(text, error);
  EXPECT_TRUE(core) << error << " in '" << text << "'";
  if (!core) return text;
  EXPECT_EQ(core->version, 2);
  EXPECT_EQ(core->policyVersion, prefs.GetInt(ConsentSdk::KeyPolicyVersion, -1));
  EXPECT_EQ(core->policyVersion, 4);
  EXPECT_EQ(core->cmpId, prefs.GetInt(ConsentSdk::KeyCmpSdkId, -1));
  EXPECT_EQ(core->cmpVersion, prefs.GetInt(ConsentSdk::KeyCmpSdkVersion, -1));
  EXPECT_EQ(core->purposeOneTreatment ? 1 : 0, prefs.GetInt(ConsentSdk::KeyPurposeOneTreatment, -1));
  EXPECT_EQ(core->useNonStandardTexts ? 1 : 0, prefs.GetInt(ConsentSdk::KeyUseNonStandardTexts, -1));
  EXPECT_EQ(core->publisherCountry, prefs.GetString(ConsentSdk::KeyPublisherCC, ""));
  EXPECT_TRUE(core->isServiceSpecific);
  EXPECT_EQ(core->publisherRestrictions, 0);
  EXPECT_GT(core->createdDeciseconds, 0);
  EXPECT_LE(core->createdDeciseconds, core->lastUpdatedDeciseconds);
  EXPECT_EQ(core->specialFeatureOptIns, PadBits(prefs.GetString(ConsentSdk::KeySpecialFeaturesOptIns, "?"), 12));
  const std::string purposes = prefs.GetString(ConsentSdk::KeyPurposeConsents, "");
  const std::string interests = prefs.GetString(ConsentSdk::KeyPurposeLegitimateInterests, "");
  EXPECT_EQ(purposes.size(), 11u) << "TCF v2.2 has eleven purposes";
  EXPECT_EQ(interests.size(), 11u);
  EXPECT_EQ(core->purposeConsents, PadBits(purposes, 24));
  EXPECT_EQ(core->purposeLegitimateInterests, PadBits(interests, 24));
  EXPECT_EQ(core->vendorConsents, prefs.GetString(ConsentSdk::KeyVendorConsents, ""));
  EXPECT_EQ(core->vendorLegitimateInterests, prefs.GetString(ConsentSdk::KeyVendorLegitimateInterests, ""));
  return text;
}
