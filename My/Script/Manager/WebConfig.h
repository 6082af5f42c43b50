#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "My/Script/DataClass/WebConfigData.h"
#include "engine/core/Component.h"

// The remote configuration: ad network order, ad timings, share text, gift interval and the own
// promotion. Every getter answers a built-in default until a file was read.
class WebConfig : public engine::Component {
 public:
  static constexpr double WWWRequestTimeOut = 6.0;

  bool Loading = false;
  bool Loaded = false;
  bool Error = false;
  std::optional<WebConfigData> webConfigData;
  std::vector<int> AdBannerNetworkIDs{6, 7};
  std::vector<int> AdRectNetworkIDs{6, 7};
  std::vector<int> AdInsteNetworkIDs{6, 7, 9};
  std::vector<int> AdRewardNetworkIDs{6, 7, 9};
  int BannerReloadSec = 300;
  int RectReloadSec = 300;
  std::vector<std::string> listMyAdSignBoardURL;
  std::vector<std::string> listMyAdSignBoardJump;
  std::function<void()> callbackConfigLoaded;

  void Awake() override;
  // URLBase + SKU + "A" on Android + ".txt".
  const std::string& configURL() const { return configURL_; }

  // Starts the download, or only replaces the callback while one is running.
  void ConnectConfigFile(std::function<void()> callback);
  // Applies a downloaded body (steps 5 to 7 of a download); false when it is not JSON.
  bool ApplyConfigText(const std::string& body);

  std::string GetShareText() const;
  std::string GetShareURL() const;
  int GetRewardGiftTimeMin() const;
  int GetIntervalSecInste() const;
  int GetLaunchAdSleepJudgeMin() const;
  int GetLaunchAdIntervalMin() const;
  // The promotion video at idx (a random one for a negative idx) and its jump address.
  std::string GetMyAdVideoURL(int idx, std::string& jumpURL) const;
  std::pair<std::string, std::string> GetMyadSignBoardAtRandom() const;

  // One network list from a language pair of "6,7"-style texts; an empty pair keeps the list.
  static void ParseNetworkOrder(const std::vector<std::string>& pair, bool isJapanese,
                                std::vector<int>& list);

 private:
  void Finish();
  static bool IsJP();

  std::string configURL_;
};
