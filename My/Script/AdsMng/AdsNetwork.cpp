/*
 * Hands an ad's outcome to the actions stored for the show and fades the music around full-screen
 * ads.
 */
#include "My/Script/AdsMng/AdsNetwork.h"

#include "My/Script/Manager/SoundManager.h"

void AdsNetwork::EndInste() {
  // The field is emptied before the call, so an action stored from inside it survives and a
  // repeated end does nothing.
  auto end = std::move(callbackInsteEnd);
  callbackInsteEnd = nullptr;
  if (end) end();
}

void AdsNetwork::EndReward(bool earned) {
  auto end = std::move(callbackRewardEnd);
  callbackRewardEnd = nullptr;
  if (end) end(earned);
}

void AdsNetwork::RewardAfterEnd() {
  // A copy: the action's answer clears the field it runs from.
  if (auto late = callbackRewardLate) late();
}

void AdsNetwork::FadeMusicForAd(bool fadeOut, float seconds, std::function<void()> done) {
  if (SoundManager* sound = SoundManager::Instance()) {
    sound->FadeOutInBGMForAds(fadeOut, seconds, std::move(done));
  } else if (done) {
    done();
  }
}
