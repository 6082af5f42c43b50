#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The remote configuration file. Language pairs hold one element for every device, or the
// Japanese element first and the one for all other devices second. Missing keys read as 0 or
// as an empty list.
struct WebConfigData {
  std::vector<std::string> shareFormat;
  std::vector<std::string> shareURL;
  std::vector<std::string> myadVideoURLJP;
  std::vector<std::string> myadVideoURLEN;
  std::vector<std::string> myadJumpURLJP;
  std::vector<std::string> myadJumpURLEN;
  std::vector<std::string> adOrderBanner;
  std::vector<std::string> adOrderRect;
  std::vector<std::string> adOrderInste;
  std::vector<int> intervalMinInste;
  std::vector<std::string> rewardAdOrder;
  std::vector<int> rewardGiftTimeMin;
  std::vector<std::string> myadURLJP;
  std::vector<std::string> myadURLEN;
  int attDialog = 0;
  std::vector<int> intervalSecInste;
  int launchAdSleepJudgeMin = 0;
  int launchAdIntervalMin = 0;
  std::vector<std::string> adOrderBannerV41;
  std::vector<std::string> adOrderRectV41;
  std::vector<std::string> adOrderInsteV41;
  std::vector<std::string> adOrderRewardV41;
  int adBannerReloadSec = 0;
  int adRectReloadSec = 0;
  std::vector<std::string> myadSignBoardJP;
  std::vector<std::string> myadSignBoardEN;

  static std::optional<WebConfigData> FromJson(std::string_view body);
};

// The element of a language pair for this device; nullopt for an empty pair.
template <class T>
std::optional<T> LanguagePairElement(const std::vector<T>& pair, bool isJapanese) {
  if (pair.empty()) return std::nullopt;
  if (pair.size() == 1) return pair[0];
  return isJapanese ? pair[0] : pair[1];
}
