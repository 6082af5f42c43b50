#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class AudioSystem;
class Tween;
}  // namespace engine

// Every effect the game plays; the value is the index into the effect table and names the clip
// file "sounds/se/<name>.wav".
enum class SEID {
  BallDon = 0,
  ButtonOn = 1,
  ButtonBack = 2,
  ButtonPause = 3,
  Completed = 4,
  Failed = 5,
  Result = 6,
  GoalIn = 7,
  Shot = 8,
  Swish = 9,
  TimeCount = 10,
  TimeUp = 11,
  GoodNormal = 12,
  GoodUp = 13,
  ExcellentNormal = 14,
  ExcellentUp = 15,
  ButtonTi = 16,
  Ka = 17,
  Unlock = 18,
  Error = 19,
};

inline constexpr int SEIDCount = 20;
// "GoalIn" for SEID::GoalIn; "" for a value outside the table.
const char* SEIDName(SEID id);

// The game's effects and its one music track. Lives on "Base" for the whole run; volumes come
// from the player's settings, each effect sounds at most once a frame, and the music fades out
// and in around scene changes and full-screen ads.
class SoundManager : public engine::Component {
 public:
  // Where the title music turns into the game music.
  static constexpr double GameMusicStartSeconds = 45.25;
  static constexpr double TitleFadeOutSeconds = 0.4;
  static constexpr double GameFadeInSeconds = 0.1;

  static SoundManager* Instance();

  std::array<engine::ClipHandle, SEIDCount> audioClipSEs;
  engine::ClipHandle audioClipBGM_Title;
  bool IsSEOn = true;
  bool IsBGMOn = true;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetVolume();
  void SetVolumeSE(float v);
  void SetVolumeBGM(float v);
  float VolumeSE() const { return volumeSE_; }

  void PlaySE(SEID id);

  void PlayBGMTitle();
  void FadeOutBGMTitle();
  void PlayBGMGame();
  void FadeOutBGMGame(float seconds);
  // Fading out pauses the music and then runs done; fading in resumes it. done also runs at
  // once when there is nothing to fade, so an ad never waits on the music.
  void FadeOutInBGMForAds(bool fadeOut, float seconds, std::function<void()> done);

 private:
  static engine::AudioSystem* Audio();
  float StoredBGMVolume() const;
  void LoadClips();
  engine::Tween& FadeMusicTo(float to, double seconds);
  void FadeOutAndStop(double seconds);

  float volumeSE_ = 0.7f;
  float volumeBGM_ = 0.5f;
  // Frame in which each effect last sounded: the same effect asked for twice in one frame
  // (two goals, two bounces) is heard once.
  static constexpr std::uint64_t kNeverPlayed = ~std::uint64_t{0};
  std::array<std::uint64_t, SEIDCount> playedFrame_ = [] {
    std::array<std::uint64_t, SEIDCount> a{};
    a.fill(kNeverPlayed);
    return a;
  }();
};
