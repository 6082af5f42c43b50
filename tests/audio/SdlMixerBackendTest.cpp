#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/DeferredBackend.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Log.h"
#include "tests/audio/TestClips.h"

namespace {

using engine::AudioSystem;
using engine::SdlMixerBackend;

bool DummyDriverBuiltIn() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (std::string_view(SDL_GetAudioDriver(i)) == "dummy") return true;
  return false;
}

// Real playback through SDL_mixer on SDL's dummy device, which consumes audio in real time.
class SdlMixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!DummyDriverBuiltIn()) GTEST_SKIP() << "this SDL has no dummy audio driver";
    std::string error;
    auto backend = SdlMixerBackend::Open(error);
    ASSERT_NE(backend, nullptr) << error;
    audio = std::make_unique<AudioSystem>(std::move(backend));
  }

  // The mixer thread plays on its own clock; wait for it, bounded, instead of a fixed sleep.
  bool UntilMusicPasses(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      audio->Update(0.005);
      if (audio->MusicTime() > seconds) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  test::TempDir dir;
  std::unique_ptr<AudioSystem> audio;
};

// Decoded at its first play, or on a worker once asked to be preloaded: the same chunk either way.
TEST_F(SdlMixerBackendTest, AnEffectKeepsOnlyTheSamplesItPlays) {
  for (const bool preloaded : {false, true}) {
    SCOPED_TRACE(preloaded ? "preloaded" : "decoded at its first play");
    audio->StopAllEffects();
    auto effect = AudioSystem::LoadClip(
        audiotest::WriteWav(dir / (preloaded ? "GoalIn.wav" : "Swish.wav"), {0.5}));
    ASSERT_NE(effect, nullptr);
    if (preloaded) {
      audio->PreloadEffect(effect);
      // One whose clip is gone before it was ever played is let go with it.
      auto gone = AudioSystem::LoadClip(audiotest::WriteWav(dir / "Gone.wav", {0.5}));
      audio->PreloadEffect(gone);
      gone.reset();
      audio->Update(0.0);
    }
    audio->PlayOneShot(effect, 1.0f);
    const Mix_Chunk* chunk = nullptr;
    for (int channel = 0; channel < SdlMixerBackend::kEffectChannels && !chunk; ++channel)
      if (Mix_Playing(channel)) chunk = Mix_GetChunk(channel);
    ASSERT_NE(chunk, nullptr);
    EXPECT_GT(chunk->alen, 0u);
    // Within a page of the samples, not the decoder's four-times working buffer.
    EXPECT_LE(malloc_usable_size(chunk->abuf), chunk->alen + 4096u);
  }
}

// Samples of effects nobody plays go back after a while and come again at the next play; an
// effect still playing keeps its own however long ago it started.
TEST(SdlMixerIdleEffectsTest, IdleEffectsGiveTheirSamplesBackAndDecodeAgainWhenPlayed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!DummyDriverBuiltIn()) GTEST_SKIP() << "this SDL has no dummy audio driver";
  std::string error;
  auto owned = SdlMixerBackend::Open(error);
  ASSERT_NE(owned, nullptr) << error;
  SdlMixerBackend& backend = *owned;
  AudioSystem audio(std::move(owned));
  test::TempDir dir;
  auto played = AudioSystem::LoadClip(audiotest::WriteWav(dir / "GoalIn.wav", {0.2}));
  auto unplayed = AudioSystem::LoadClip(audiotest::WriteWav(dir / "Unlock.wav", {0.2}));
  auto longOne = AudioSystem::LoadClip(audiotest::WriteWav(dir / "Result.wav", {30.0}));
  ASSERT_TRUE(played && unplayed && longOne);
  audio.PreloadEffect(played);
  audio.PreloadEffect(unplayed);
  audio.PlayOneShot(longOne, 0.1f);
  // The preloads are decoded on workers and age from the update that finds them done.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (backend.DecodedEffectCount() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    audio.Update(0.0);
  }
  ASSERT_EQ(backend.DecodedEffectCount(), 3u);

  const double idle = SdlMixerBackend::kIdleEffectSeconds;
  audio.Update(idle * 0.6);
  audio.PlayOneShot(played, 1.0f);
  audio.Update(idle * 0.6);
  EXPECT_EQ(backend.DecodedEffectCount(), 2u) << "the one never played is let go, the one played kept";
  // The short one ends (the dummy device plays in real time: it is cut short here).
  for (int channel = 0; channel < SdlMixerBackend::kEffectChannels; ++channel)
    if (Mix_Playing(channel) && Mix_GetChunk(channel)->alen < 44100u * 4u) Mix_HaltChannel(channel);
  audio.Update(idle * 0.6);
  EXPECT_EQ(backend.DecodedEffectCount(), 1u) << "only the one still playing is left";
  audio.StopAllEffects();
  audio.Update(0.0);
  EXPECT_EQ(backend.DecodedEffectCount(), 0u);

  // Played again, each is decoded anew and plays in full.
  audio.PlayOneShot(unplayed, 1.0f);
  EXPECT_EQ(backend.DecodedEffectCount(), 1u);
  const Mix_Chunk* chunk = nullptr;
  for (int channel = 0; channel < SdlMixerBackend::kEffectChannels && !chunk; ++channel)
    if (Mix_Playing(channel)) chunk = Mix_GetChunk(channel);
  ASSERT_NE(chunk, nullptr);
  EXPECT_GT(chunk->alen, 0u);
}

TEST_F(SdlMixerBackendTest, PlaysEffectsAndSeeksMusicExactly) {
  auto effect = AudioSystem::LoadClip(audiotest::WriteWav(dir / "BallDon.wav", {0.5}));
  ASSERT_NE(effect, nullptr);
  audio->PreloadEffect(effect);
  audio->PlayOneShot(effect, 0.8f);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(audio->PlayedEffects().size(), 1u);

  auto music = AudioSystem::LoadClip(audiotest::AssetDir() / "sounds/bgm/bgm_main.ogg");
  ASSERT_NE(music, nullptr);
  audio->SetMusicClip(music);
  audio->SetMusicVolume(0.5f);
  audio->SetMusicTime(45.25);
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 45.25);  // stopped: held until play
  audio->PlayMusic();
  ASSERT_TRUE(audio->IsMusicPlaying());
  audio->PauseMusic();
  audio->SetMusicTime(45.25);
  EXPECT_NEAR(audio->MusicTime(), 45.25, 1e-3);  // Ogg seeks to the sample

  audio->ResumeMusic();
  ASSERT_TRUE(UntilMusicPasses(45.35)) << "music position stuck at " << audio->MusicTime();
  EXPECT_TRUE(audio->IsMusicPlaying());
  EXPECT_LT(audio->MusicTime(), 52.0);

  audio->StopMusic();
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 0.0);
  audio->PlayMusic();
  EXPECT_LT(audio->MusicTime(), 0.2);  // play from the top after a stop

  // Closing releases the device: a second backend opens again.
  audio.reset();
  std::string error;
  EXPECT_NE(SdlMixerBackend::Open(error), nullptr) << error;
}

TEST_F(SdlMixerBackendTest, MoreOneShotsThanChannelsReplaceTheOldest) {
  auto effect = AudioSystem::LoadClip(audiotest::WriteWav(dir / "Swish.wav", {2.0}));
  ASSERT_NE(effect, nullptr);
  for (int i = 0; i < SdlMixerBackend::kEffectChannels + 8; ++i) audio->PlayOneShot(effect, 0.3f);
  EXPECT_EQ(Mix_Playing(-1), SdlMixerBackend::kEffectChannels);
  EXPECT_EQ(audio->PlayedEffects().size(), SdlMixerBackend::kEffectChannels + 8u);
}

TEST(SdlMixerFallbackTest, NoAudioDeviceRunsSilentOnTheRecordingBackend) {
  setenv("SDL_AUDIODRIVER", "brondel-no-such-driver", 1);
  engine::Log::SetMuted(true);
  auto audio = AudioSystem::CreateForDevice();
  ASSERT_NE(audio, nullptr);
  auto* deferred = dynamic_cast<engine::DeferredBackend*>(&audio->Backend());
  ASSERT_NE(deferred, nullptr);
  deferred->WaitForOpening();
  audio->BeginFrame(1, 0.0);
  engine::Log::SetMuted(false);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(audio->Backend().Name(), "silent");
  EXPECT_FALSE(deferred->open());
  audio->PlayOneShot(std::make_shared<engine::AudioClip>("x.wav", engine::AudioFormat::Wav, 1.0));
}

}  // namespace
