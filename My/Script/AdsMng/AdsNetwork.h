#pragma once

#include <functional>

#include "engine/core/Component.h"

// The contract the ad manager holds each network adapter to. Shows take no argument and answer
// whether they started an ad; loads work in the background. A full-screen ad an adapter started
// reports its end through the end action the ad manager stored in it before the show.
class AdsNetwork : public engine::Component {
 public:
  std::function<void()> callbackInsteEnd;
  std::function<void(bool earned)> callbackRewardEnd;
  // Run when the SDK reports the reward only after the rewarded ad had ended (late, or out of
  // order); the ad manager decides whether that show still pays.
  std::function<void()> callbackRewardLate;

  virtual void InitializeAds() = 0;
  virtual bool ShowBanner() { return false; }
  virtual bool ShowRect() { return false; }
  virtual void LoadInste() = 0;
  virtual bool ShowInste() = 0;
  virtual void LoadReward() = 0;
  virtual bool ShowReward() = 0;
  virtual bool IsRewardAdsReady() const = 0;

 protected:
  // Runs the interstitial end action once and empties it.
  void EndInste();
  // Runs the rewarded end action once with the outcome and empties it.
  void EndReward(bool earned);
  // The SDK told of a reward: before the end that is the show's outcome; after it (the end
  // action already ran) it goes to the late-reward action.
  void RewardAfterEnd();
  // Fades the music for a full-screen ad (out before it, back in after it), then runs `done`;
  // without music `done` runs at once.
  static void FadeMusicForAd(bool fadeOut, float seconds, std::function<void()> done);
};
