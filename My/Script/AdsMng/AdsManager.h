#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}
class AdsNetwork;
class AdsNetworkA;
class AdsNetworkB;
class AdsNetworkC;

// The one door through which the game asks for advertising: banner, rectangle, interstitial and
// rewarded slots, each served by walking its network order from the remote configuration,
// starting at a rotating position kept in the player store, falling through to the next network
// when one has nothing to show. No network starts before consent allows it.
class AdsManager : public engine::Component {
 public:
  // Network ids as the configuration's order lists hold them.
  static constexpr int NetworkA = 6;
  static constexpr int NetworkB = 7;
  static constexpr int NetworkC = 9;

  static AdsManager* Instance();

  // The placeholder whose corners place the rectangle ad (set in the scene).
  engine::Ref<engine::RectTransform> rectAdsScaler;
  AdsNetworkA* adsNetworkA = nullptr;
  AdsNetworkB* adsNetworkB = nullptr;
  AdsNetworkC* adsNetworkC = nullptr;
  // The next interstitial is not shown before this (local time).
  engine::DateTime DtInsteEndTime;
  // Ads may be loaded and shown.
  bool IsConsent = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Starts networks C, A and B once consent allows; repeated calls are harmless.
  void InitializeAdSDKs();
  void LoadBanner();
  void LoadRect();
  bool ShowBanner();
  void ShowRect();
  void HideBanner();
  // An interstitial is due: consent, a configured interval, and the interval since the last one
  // (or one second since start) has passed.
  bool IsHitInterstitialDisplay() const;
  void LoadInste();
  // false when no interstitial is shown; `callback` then never runs.
  bool ShowInste(std::function<void()> callback);
  // Next interstitial not before now + the configured interval.
  void SetInsteEndTime();
  void LoadReward();
  // true when network C, else B, else A holds a rewarded video that can be shown now.
  bool IsRewardAdsReady() const;
  // false when no video is shown, and while another rewarded video is still on its way to its
  // outcome. Behind a closed gate (consent, or rewarded videos switched off)
  // `callbackRewardAdEnd` runs with false before this returns. Otherwise it runs exactly once,
  // however often or late the networks report: with true as soon as the reward is known, with
  // false once the ad has ended unrewarded and `RewardGraceSeconds` have passed without a late
  // reward.
  bool ShowReward(std::function<void(bool)> callbackRewardAdEnd);
  // How long after an unrewarded end a late reward still counts (real seconds).
  static constexpr double RewardGraceSeconds = 2.5;
  bool isRewardShowPending() const { return rewardShow_ != nullptr; }
  void ShowNotReadyVideoMessage();
  void LoadLaunchAd();
  void SetIsConsent(bool isOn) { IsConsent = isOn; }
  // x, y (from the top of the screen), width, height of `rt` on screen; in dp when `dp`.
  glm::vec4 GetRectAdsSizeAndPos(const engine::RectTransform& rt, bool dp) const;

  using ShowOperation = std::function<bool()>;
  // The fall-through: tries the networks of `listAdNetworks` from position `counter` on, each
  // once, until one shows; `counter` and `reCnt` advance past every network that could not.
  static bool CallSelectedAdNetworkFunction(int& counter, const std::vector<int>& listAdNetworks,
                                            const std::map<int, ShowOperation>& dicFunctions, int& reCnt);
  // Where the fall-through starts in a list of n for a counter: the counter modulo n, kept
  // within the list for negative counters too.
  static int StartIndex(int counter, int n);

  // Which slot of which network is on screen now ("banner", "rect", "interstitial", "rewarded",
  // "launch"), for the state dump.
  struct Showing {
    std::string slot;
    std::string network;
  };
  std::optional<Showing> ShowingNow() const;

  bool isConsentGateOpen() const { return IsConsent; }
  int initializeCalls() const { return initializeCalls_; }
  // How often the rectangle ad was asked for, gate or not (tests and the state dump).
  int showRectCalls() const { return showRectCalls_; }
  // How often a banner was asked to show, gate or not (tests and the state dump).
  int showBannerCalls() const { return showBannerCalls_; }

 private:
  enum class Slot { Banner, Rect, Inste, Reward };
  // One rewarded show, from ShowReward to its single outcome.
  struct RewardShow {
    std::function<void(bool)> done;
    bool answered = false;
    bool endedUnrewarded = false;
  };
  void OnRewardEnd(const std::shared_ptr<RewardShow>& show, bool earned);
  void AnswerReward(const std::shared_ptr<RewardShow>& show, bool earned);
  std::shared_ptr<RewardShow> rewardShow_;
  bool ShowSlot(Slot slot);
  std::vector<AdsNetwork*> LoadOrder() const;

  int initializeCalls_ = 0;
  int showRectCalls_ = 0;
  int showBannerCalls_ = 0;
};
