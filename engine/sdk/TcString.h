#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::sdk {

// The core segment of an IAB TCF v2 TC string: what a consent platform writes to
// "IABTCF_TCString" beside the plain keys. Bit sets are strings of '0' and '1' where the
// character at 1-based position i stands for purpose, special feature or vendor i, as in the
// plain keys.
struct TcCore {
  int version = 2;
  // Deciseconds since 1970-01-01 UTC.
  std::int64_t createdDeciseconds = 0;
  std::int64_t lastUpdatedDeciseconds = 0;
  int cmpId = 0;
  int cmpVersion = 0;
  int consentScreen = 0;
  std::string consentLanguage = "EN";  // two letters A-Z
  int vendorListVersion = 0;
  int policyVersion = 4;
  bool isServiceSpecific = true;
  bool useNonStandardTexts = false;
  std::string specialFeatureOptIns;         // up to 12
  std::string purposeConsents;              // up to 24
  std::string purposeLegitimateInterests;   // up to 24
  bool purposeOneTreatment = false;
  std::string publisherCountry = "AA";      // two letters A-Z
  std::string vendorConsents;               // length = the largest vendor id it covers
  std::string vendorLegitimateInterests;
  int publisherRestrictions = 0;            // how many; this codec writes and reads none
};

// Base64url without padding. Throws std::invalid_argument for a value outside its field
// (a language that is not two letters, a bit set longer than its field, an id past 65535).
std::string EncodeTcString(const TcCore& core);

// The core segment of `text` (segments after the first '.' are skipped). Nullopt, with the
// reason in `error`, for anything that is not a well-formed version 2 core segment: other
// characters than base64url, a string that ends inside a field, ranges out of order or past
// the largest vendor id, publisher restrictions (none are expected from us).
std::optional<TcCore> DecodeTcString(std::string_view text, std::string& error);

}  // namespace engine::sdk
