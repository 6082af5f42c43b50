/*
 * Checks how the sound manager loads clips, plays effects and starts, fades, pauses and resumes
 * music, against an audio backend that records requests. A test calls Boot, which stores the
 * volumes, loads a scene with the managers and steps one frame; the test then calls the manager
 * and steps frames by hand. Results are read back from the audio system's state and from the
 * backend's event list. Timing is counted in frames at 30 per second, so a fade of 0.4 s is
 * expected to end on its 12th frame.
 */
#include <cstdlib>
#include <vector>

#include "GameFixture.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/StoredKeys.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

// The data and sound managers of "Base" over the build's generated clips, on a recording backend.
class SoundManagerTest : public GameTest {
 protected:
  SoundManagerTest() : audio(engine, engine::AudioSystem::CreateRecording()) {
    // With the variable unset, the folders keep the fixture's setting; the loading test below
    // asserts that it is set.
    const char* assets = std::getenv("BRONDEL_ASSET_DIR");
    if (assets) platform->folders.SetAssets(assets);
  }

  // Stored volumes are written before the managers wake, as a player's earlier session left them.
  SoundManager& Boot(float seVolume = 0.7f, float bgmVolume = 0.5f) {
    // Both values must be in the store before LoadScene, since the muted tests expect the volumes
    // and on/off flags to be right straight after Boot.
    platform->prefs.SetFloat(StoredKeys::SEVolume, seVolume);
    platform->prefs.SetFloat(StoredKeys::BGMVolume, bgmVolume);
    engine.scenes().Register("Sound", [](engine::Scene& s) {
      s.CreateObject("DataManager").AddComponent<DataManager>();
      s.CreateObject("SoundManager").AddComponent<SoundManager>();
    });
    engine.scenes().LoadScene("Sound");
    Frames(1);  // Start: volumes applied, clips preloaded
    return *SoundManager::Instance();
  }

  engine::AudioSystem& sys() { return audio.audio(); }
  // The dereference relies on the constructor having chosen the recording backend.
  engine::RecordingBackend& rec() { return *audio.audio().Recording(); }
  // Copies the matching events in recorded order, so a test can count one action apart from the
  // others.
  std::vector<engine::MusicEvent> Events(engine::MusicAction action) {
    std::vector<engine::MusicEvent> out;
    for (const auto& e : rec().MusicEvents())
      if (e.action == action) out.push_back(e);
    return out;
  }
  int Played(const std::string& name) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& p : sys().PlayedEffects()) n += p.name == name;
    return n;
  }
  double Seconds(int frames) const { return frames / 30.0; }

  engine::AudioService audio;
};

TEST_F(SoundManagerTest, EveryEffectAndTheMusicLoadFromTheAssets) {
  ASSERT_NE(std::getenv("BRONDEL_ASSET_DIR"), nullptr)
      << "run through CTest, which points at the built assets";
  SoundManager& sm = Boot();
  for (int i = 0; i < SEIDCount; ++i) {
    SCOPED_TRACE(SEIDName(static_cast<SEID>(i)));
    ASSERT_TRUE(sm.audioClipSEs[static_cast<std::size_t>(i)]);
    // Comparing names also catches a clip stored under the wrong index, which a null check would
    // miss.
    EXPECT_EQ(sm.audioClipSEs[static_cast<std::size_t>(i)]->Name(), SEIDName(static_cast<SEID>(i)));
  }
  ASSERT_TRUE(sm.audioClipBGM_Title);
  // The game music starts 45.25 s in: the track must reach past it.
  ASSERT_TRUE(sm.audioClipBGM_Title->DurationSeconds());
  // With the start at 45.25 s, the track has to be longer than 50.25 s.
  EXPECT_GT(*sm.audioClipBGM_Title->DurationSeconds(), SoundManager::GameMusicStartSeconds + 5.0);
  EXPECT_EQ(SoundManager::Instance(), &sm);
}

TEST_F(SoundManagerTest, AnEffectSoundsOncePerFrameHoweverManyAskForIt) {
  SoundManager& sm = Boot();
  sm.PlaySE(SEID::GoalIn);
  sm.PlaySE(SEID::GoalIn);  // a second goal in the same frame
  sm.PlaySE(SEID::Swish);   // a different effect still sounds
  ASSERT_EQ(sys().PlayedEffects().size(), 2u);
  EXPECT_EQ(Played("GoalIn"), 1);
  EXPECT_EQ(Played("Swish"), 1);
  EXPECT_FLOAT_EQ(sys().PlayedEffects()[0].volume, 0.7f);

  // A new frame lifts the once-per-frame limit, so the same effect is recorded again.
  Frames(1);
  sm.PlaySE(SEID::GoalIn);
  EXPECT_EQ(Played("GoalIn"), 2);
  EXPECT_NE(sys().PlayedEffects()[0].frame, sys().PlayedEffects().back().frame);

  // SEIDCount is one past the last valid index and -1 is below the first, so both ends of the
  // range are covered. The total stays at 3: GoalIn, Swish, GoalIn.
  sm.PlaySE(static_cast<SEID>(SEIDCount));  // outside the table: ignored, nothing breaks
  sm.PlaySE(static_cast<SEID>(-1));
  EXPECT_EQ(sys().PlayedEffects().size(), 3u);
}

TEST_F(SoundManagerTest, EffectVolumeZeroMutesAndAnyVolumeTurnsEffectsBackOnAtOnce) {
  SoundManager& sm = Boot(0.0f);  // stored as muted
  EXPECT_FALSE(sm.IsSEOn);
  sm.PlaySE(SEID::ButtonOn);
  EXPECT_TRUE(sys().PlayedEffects().empty());

  sm.SetVolumeSE(0.1f);
  EXPECT_TRUE(sm.IsSEOn);
  sm.PlaySE(SEID::ButtonOn);  // same frame as the muted attempt: that one did not count
  ASSERT_EQ(sys().PlayedEffects().size(), 1u);
  EXPECT_FLOAT_EQ(sys().PlayedEffects()[0].volume, 0.1f);

  sm.SetVolumeSE(0.0f);
  // Stepping a frame rules out the once-per-frame limit as the cause of the silence, leaving only
  // the zero volume.
  Frames(1);
  sm.PlaySE(SEID::ButtonOn);
  EXPECT_EQ(sys().PlayedEffects().size(), 1u);
}

TEST_F(SoundManagerTest, TitleMusicStartsOnceAndKeepsPlaying) {
  SoundManager& sm = Boot();
  sm.PlayBGMTitle();
  EXPECT_TRUE(sys().IsMusicPlaying());
  EXPECT_EQ(sys().MusicClip(), sm.audioClipBGM_Title);
  EXPECT_FLOAT_EQ(sys().MusicVolume(), 0.5f);
  Frames(60);
  const double position = sys().MusicTime();
  EXPECT_NEAR(position, Seconds(60), 0.05);

  // Back on the title from a dialog or a game that left the music running.
  const std::size_t events = rec().MusicEvents().size();
  sm.PlayBGMTitle();
  // No event of whatever kind may be added, so a repeated call neither restarts nor seeks the
  // running music.
  EXPECT_EQ(rec().MusicEvents().size(), events);
  EXPECT_EQ(Events(engine::MusicAction::Play).size(), 1u);
  Frames(3);
  EXPECT_GT(sys().MusicTime(), position);
}

TEST_F(SoundManagerTest, TitleMusicStaysOffWithTheMusicVolumeAtZero) {
  SoundManager& sm = Boot(0.7f, 0.0f);
  EXPECT_FALSE(sm.IsBGMOn);
  sm.PlayBGMTitle();
  sm.PlayBGMGame();
  EXPECT_FALSE(sys().IsMusicPlaying());
  EXPECT_TRUE(Events(engine::MusicAction::Play).empty());
}

TEST_F(SoundManagerTest, GameMusicStartsAtItsPlaceAndFadesUpToTheStoredVolume) {
  SoundManager& sm = Boot(0.7f, 0.8f);
  sm.PlayBGMTitle();
  Frames(90);  // the title music is 3 s in
  sm.PlayBGMGame();
  EXPECT_TRUE(sys().IsMusicPlaying());
  // Read before a frame is stepped, so the position must match the start point almost exactly: the
  // call jumps from about 3 s to 45.25 s.
  EXPECT_NEAR(sys().MusicTime(), SoundManager::GameMusicStartSeconds, 1e-9);
  EXPECT_FLOAT_EQ(sys().MusicVolume(), 0.0f);
  Frames(1);
  EXPECT_GT(sys().MusicVolume(), 0.0f);
  EXPECT_LT(sys().MusicVolume(), 0.8f);
  Frames(3);  // 0.1 s of fade
  EXPECT_FLOAT_EQ(sys().MusicVolume(), 0.8f);
  // The fade needs 3 frames (0.1 × 30), but 1 + 3 = 4 have passed since the call, and the music
  // advances during all of them.
  EXPECT_NEAR(sys().MusicTime(), SoundManager::GameMusicStartSeconds + Seconds(4), 0.05);
}

TEST_F(SoundManagerTest, GameMusicPlaysEvenWhenTheTitleMusicNeverDid) {
  SoundManager& sm = Boot(0.7f, 0.0f);
  sm.SetVolumeBGM(0.4f);  // switched on in the settings after the title had started
  sm.PlayBGMGame();
  EXPECT_TRUE(sys().IsMusicPlaying());
  // Title and game music share one clip; the game merely starts it further in.
  EXPECT_EQ(sys().MusicClip(), sm.audioClipBGM_Title);
  EXPECT_NEAR(sys().MusicTime(), SoundManager::GameMusicStartSeconds, 1e-9);
}

TEST_F(SoundManagerTest, FadeOutsEndInSilenceAndAStop) {
  struct Case {
    const char* what;
    void (*fade)(SoundManager&);
    int frames;  // at 30 fps
  };
  // Frame counts are seconds times 30: 0.4 gives 12 and 1.5 gives 45.
  const Case cases[] = {
      {"title", [](SoundManager& s) { s.FadeOutBGMTitle(); }, 12},
      {"game, time up", [](SoundManager& s) { s.FadeOutBGMGame(0.4f); }, 12},
      {"game, end of HOOP-9", [](SoundManager& s) { s.FadeOutBGMGame(1.5f); }, 45},
  };
  SoundManager& sm = Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One manager serves all cases, so from the second on this also shows that music restarts at
    // an audible volume after a fade to zero and a stop.
    sm.PlayBGMTitle();
    Frames(5);
    c.fade(sm);
    // Stops one frame short of the end, where the volume must lie strictly between zero and the
    // stored 0.5.
    Frames(c.frames - 1);
    EXPECT_TRUE(sys().IsMusicPlaying());
    EXPECT_GT(sys().MusicVolume(), 0.0f);
    EXPECT_LT(sys().MusicVolume(), 0.5f);
    Frames(1);
    EXPECT_FALSE(sys().IsMusicPlaying());
    EXPECT_FLOAT_EQ(sys().MusicVolume(), 0.0f);
  }
}

TEST_F(SoundManagerTest, FadeOutsCountGameTime) {
  SoundManager& sm = Boot();
  sm.PlayBGMTitle();
  sm.FadeOutBGMGame(0.4f);
  // No frame runs between the fade call and the pause, so the whole 0.4 s is still ahead. The 30
  // paused frames would otherwise be more than enough to finish it.
  engine::Time::SetTimeScale(0.0);
  Frames(30);
  EXPECT_TRUE(sys().IsMusicPlaying());
  engine::Time::SetTimeScale(1.0);
  // The fade takes 12 frames of game time; one more is allowed as margin.
  Frames(13);
  EXPECT_FALSE(sys().IsMusicPlaying());
}

TEST_F(SoundManagerTest, AdFadesPauseAndResumeTheMusicAndAlwaysCallDone) {
  SoundManager& sm = Boot();
  int done = 0;
  auto count = [&done] { ++done; };

  // Not playing (e.g. already faded for an earlier ad): the ad shows at once.
  sm.FadeOutInBGMForAds(true, 0.3f, count);
  EXPECT_EQ(done, 1);

  sm.PlayBGMTitle();
  Frames(30);
  const double position = sys().MusicTime();
  sm.FadeOutInBGMForAds(true, 0.3f, count);
  EXPECT_EQ(done, 1);
  // 0.3 s is 9 frames: after 8 the music still plays and the callback waits, and the ninth pauses
  // it and calls back.
  Frames(8);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(sys().IsMusicPlaying());
  Frames(1);
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(sys().IsMusicPaused());
  EXPECT_FLOAT_EQ(sys().MusicVolume(), 0.0f);

  Frames(60);  // the ad runs
  const double pausedAt = sys().MusicTime();
  // The position moves on by the 9 fade frames (0.3 s) only; the 60 frames of the ad add nothing.
  EXPECT_NEAR(pausedAt, position + Seconds(9), 0.05);
  sm.FadeOutInBGMForAds(false, 0.3f, count);
  // Playback resumes within the call itself, while the callback comes when the fade-in ends.
  EXPECT_TRUE(sys().IsMusicPlaying());
  Frames(9);
  EXPECT_EQ(done, 3);
  EXPECT_FLOAT_EQ(sys().MusicVolume(), 0.5f);
  // Resumed where it paused, not restarted.
  EXPECT_NEAR(sys().MusicTime(), pausedAt + Seconds(9), 0.05);

  sm.FadeOutInBGMForAds(true, 0.3f, nullptr);  // no callback is fine
  Frames(10);
  EXPECT_TRUE(sys().IsMusicPaused());
}

TEST_F(SoundManagerTest, WithTheMusicOffTheAdFadeCallsDoneAtOnce) {
  SoundManager& sm = Boot(0.7f, 0.0f);
  int done = 0;
  sm.FadeOutInBGMForAds(true, 0.3f, [&done] { ++done; });
  EXPECT_EQ(done, 1);
  // With nothing to fade, both directions must call back without a frame being stepped, or an ad
  // flow waiting on the callback would stall.
  sm.FadeOutInBGMForAds(false, 0.3f, [&done] { ++done; });
  EXPECT_EQ(done, 2);
}

TEST_F(SoundManagerTest, ASecondSoundManagerRemovesItself) {
  SoundManager& first = Boot();
  engine.scenes().Register(
      "Again", [](engine::Scene& s) { s.CreateObject("SoundManager2").AddComponent<SoundManager>(); });
  engine.scenes().LoadScene("Again");
  Frames(1);
  // Comparing addresses shows that the first manager is still the instance, not a replacement with
  // equal state.
  EXPECT_EQ(SoundManager::Instance(), &first);
  EXPECT_EQ(engine::GameObject::Find("SoundManager2"), nullptr);
}

}  // namespace
