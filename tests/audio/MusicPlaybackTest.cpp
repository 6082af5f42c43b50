/*
 * Drives the music player on the recording backend with a simulated clock and checks its position
 * and state after play, pause, stop, seek, looping and a change of clip. Positions move only
 * through the time handed to Update, so the expected values can be worked out by hand and no test
 * waits for real playback. The last test compares the backend's list of music events with the
 * calls made.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingBackend.h"
#include "tests/audio/TestClips.h"

namespace {

using engine::AudioSystem;
using engine::ClipHandle;
using engine::MusicAction;

// 30 frames make one simulated second; the frame counts below are chosen by that.
constexpr double kFrame = 1.0 / 30.0;

// Music on the recording backend, driven frame by frame on simulated time.
class MusicPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = AudioSystem::CreateRecording();
    // 100 s at a low rate keeps the file small; only the header matters here.
    track = AudioSystem::LoadClip(
        audiotest::WriteWav(dir / "bgm_main.wav", {100.0, 1000, 1}));
    ASSERT_NE(track, nullptr);
    audio->SetMusicClip(track);
  }
  // The counter goes up before BeginFrame, so the first frame is 1 and after Frames(2) the current
  // frame is 2. frame and now carry on from call to call within a test.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      now += kFrame;
      audio->BeginFrame(frame, now);
      audio->Update(kFrame);
    }
  }
  test::TempDir dir;
  std::unique_ptr<AudioSystem> audio;
  ClipHandle track;
  std::uint64_t frame = 0;
  double now = 0.0;
};

// The position is exact before any frame runs. 45 frames are 1.5 s, so it ends at 46.75, within
// the rounding of 45 additions.
TEST_F(MusicPlaybackTest, PlaysFromASetPositionExactly) {
  audio->SetMusicTime(45.25);
  audio->PlayMusic();
  EXPECT_TRUE(audio->IsMusicPlaying());
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 45.25);
  Frames(45);
  EXPECT_NEAR(audio->MusicTime(), 45.25 + 45 * kFrame, 1e-9);
}

// Held at 46.25 after one second of play. The 90 paused frames must not move it at all, hence the
// exact comparison, and 15 more after resuming bring it to 46.75.
TEST_F(MusicPlaybackTest, PauseHoldsThePositionAndResumeContinues) {
  audio->SetMusicTime(45.25);
  audio->PlayMusic();
  Frames(30);
  audio->PauseMusic();
  const double held = audio->MusicTime();
  Frames(90);
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_TRUE(audio->IsMusicPaused());
  EXPECT_DOUBLE_EQ(audio->MusicTime(), held);
  audio->ResumeMusic();
  Frames(15);
  EXPECT_TRUE(audio->IsMusicPlaying());
  EXPECT_NEAR(audio->MusicTime(), held + 15 * kFrame, 1e-9);
}

// After the stop, neither frames nor a resume may move the music. Play then starts at 0, not at
// the old 45.25, so 30 frames lead to 1.0.
TEST_F(MusicPlaybackTest, StopRewindsAndPlayStartsFromTheTop) {
  audio->SetMusicTime(45.25);
  audio->PlayMusic();
  Frames(10);
  audio->StopMusic();
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 0.0);
  Frames(10);
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 0.0);
  audio->ResumeMusic();  // only a paused player resumes
  EXPECT_FALSE(audio->IsMusicPlaying());
  audio->PlayMusic();
  Frames(30);
  EXPECT_NEAR(audio->MusicTime(), 1.0, 1e-9);
}

// The track is 100 s long: 99.5 plus one second passes the end and wraps to 0.5.
TEST_F(MusicPlaybackTest, ReachingTheEndWrapsWhenLoopingAndStopsOtherwise) {
  audio->SetMusicTime(99.5);
  audio->PlayMusic();
  Frames(30);
  EXPECT_TRUE(audio->IsMusicPlaying());
  EXPECT_NEAR(audio->MusicTime(), 0.5, 1e-9);

  // The music is still playing here, so no new PlayMusic is needed. The end comes after about 15
  // of the 30 frames; the player then stops, goes back to 0 and records Ended as its last event.
  audio->SetMusicLooping(false);
  audio->SetMusicTime(99.5);
  Frames(30);
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 0.0);
  EXPECT_EQ(audio->Recording()->MusicEvents().back().action, MusicAction::Ended);
}

TEST_F(MusicPlaybackTest, ANewClipStopsAndRewinds) {
  audio->SetMusicTime(45.25);
  audio->PlayMusic();
  Frames(5);
  auto other = AudioSystem::LoadClip(audiotest::WriteWav(dir / "jingle.wav", {3.0, 1000}));
  audio->SetMusicClip(other);
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_DOUBLE_EQ(audio->MusicTime(), 0.0);
  // A null clip is accepted and leaves the player empty, so the play that follows has no effect.
  audio->SetMusicClip(nullptr);
  audio->PlayMusic();  // nothing to play
  EXPECT_FALSE(audio->IsMusicPlaying());
}

TEST_F(MusicPlaybackTest, EveryMusicActionIsRecordedWithItsFrame) {
  // Drops what SetUp caused, such as setting the clip, so the list starts with this test's own
  // calls.
  audio->Recording()->ClearRecords();
  Frames(2);
  audio->SetMusicVolume(0.0f);
  audio->SetMusicTime(45.25);
  audio->PlayMusic();
  Frames(3);
  audio->SetMusicVolume(0.5f);
  audio->PauseMusic();
  const auto& events = audio->Recording()->MusicEvents();
  // The value depends on the action: the volume for SetVolume, the position in seconds for the
  // others. The pause comes three frames after the play, so it is recorded in frame 5 at 45.35.
  const struct {
    std::uint64_t frame;
    MusicAction action;
    double value;
  } expected[] = {{2, MusicAction::SetVolume, 0.0},
                  {2, MusicAction::Seek, 45.25},
                  {2, MusicAction::Play, 45.25},
                  {5, MusicAction::SetVolume, 0.5},
                  {5, MusicAction::Pause, 45.25 + 3 * kFrame}};
  // Must stop the test on a mismatch, because the loop indexes expected by the number of events.
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].frame, expected[i].frame) << i;
    EXPECT_EQ(events[i].action, expected[i].action) << i;
    EXPECT_NEAR(events[i].value, expected[i].value, 1e-9) << i;
    EXPECT_EQ(events[i].clipName, "bgm_main") << i;
  }
}

}  // namespace
