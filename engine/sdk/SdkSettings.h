#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

enum class AdFormat { Banner, Rect, Interstitial, Rewarded, LaunchAd };
enum class ConsentRegion { EEA, Other };

const char* AdFormatName(AdFormat format);

// What one network does with one ad format: whether a load fills (a pattern that repeats, so
// "yes,no" fills every other load), how long a load takes, and for rewarded videos whether a
// view runs to its end by itself. The rest are the faults real SDKs have, off by default:
// every callback of a show delivered twice; the reward reported only some seconds after the
// ad closed, or right after the close instead of before it; a load that never answers; and a
// video that keeps counting down while the app is in the background.
struct FormatBehaviour {
  std::vector<bool> fill{true};
  double latencySec = 0.5;
  bool completes = true;
  bool duplicateCallbacks = false;
  double lateRewardSeconds = 0.0;
  bool rewardAfterClose = false;
  bool loadNeverAnswers = false;
  bool countsInBackground = false;

  // Whether the reward comes after the close (late or out of order) rather than before it.
  bool RewardAfterClose() const { return rewardAfterClose || lateRewardSeconds > 0.0; }
};

struct NetworkBehaviour {
  double initLatencySec = 0.3;
  bool initFails = false;
  std::map<AdFormat, FormatBehaviour> formats;

  // The format's behaviour; a format the file does not name fills after the default latency.
  const FormatBehaviour& Format(AdFormat format) const;
};

// Who writes the consent values: the consent platform's registered id and version, the version
// of the vendor list its texts come from, and the publisher's country.
struct CmpIdentity {
  int id = 2;
  int version = 1;
  int vendorListVersion = 48;
  std::string publisherCountry = "JP";
};

struct ConsentBehaviour {
  double updateLatencySec = 0.2;
  bool updateFails = false;
  double formLoadLatencySec = 0.2;
  bool formLoadFails = false;
  bool showFails = false;
  CmpIdentity cmp;
};

// How the stand-in SDKs behave in this run. The shipped file fills every format of every network
// after a short latency; tests and players who want to see the failure paths write their own.
//
// {"region": "EEA" | "other",
//  "rewardedWatchSeconds": 5, "interstitialCloseDelaySeconds": 1, "deviceId": "...",
//  "consent": {"updateLatency": 0.2, "updateFails": false, "formLatency": 0.2,
//              "formFails": false, "showFails": false,
//              "cmpId": 2, "cmpVersion": 1, "vendorListVersion": 48, "publisherCountry": "JP"},
//  "networks": {"A": {"initLatency": 0.3, "initFails": false,
//                     "banner": {"fill": "yes", "latency": 0.5},
//                     "rewarded": {"fill": "yes,no", "latency": 1, "completes": true,
//                                  "duplicateCallbacks": false, "lateRewardSeconds": 0,
//                                  "rewardAfterClose": false, "loadNeverAnswers": false,
//                                  "countsInBackground": false}, ...},
//               "B": {...}, "C": {...}}}
//
// Formats: "banner", "rect", "interstitial", "rewarded", "launch".
struct SdkSettings {
  ConsentRegion region = ConsentRegion::Other;
  double rewardedWatchSeconds = 5.0;
  double interstitialCloseDelaySeconds = 1.0;
  // This device's id as the consent SDK's debug settings list test devices.
  std::string deviceId = "desktop-0000";
  ConsentBehaviour consent;
  std::map<std::string, NetworkBehaviour, std::less<>> networks;

  const NetworkBehaviour& Network(std::string_view name) const;

  // nullopt with a message naming the fault when the text is not a valid settings object.
  static std::optional<SdkSettings> Parse(std::string_view json, std::string& error);
  static std::optional<SdkSettings> Load(const std::string& file, std::string& error);
  // "eea" / "EEA" or "other"; nullopt for anything else.
  static std::optional<ConsentRegion> ParseRegion(std::string_view text);
  // "yes", "no", "yes,no,no" … ; nullopt when a piece is neither.
  static std::optional<std::vector<bool>> ParseFill(std::string_view text);
};

}  // namespace engine::sdk
