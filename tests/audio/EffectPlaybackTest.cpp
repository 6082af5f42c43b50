/*
 * Plays one-shot effects through an audio system on the recording backend and compares two
 * records: the system's own list of played effects and what reached the backend. The tests cover
 * the volume range, the frame and time stamped on each play, and the limit on how many plays are
 * remembered. BeginFrame sets the frame and time that the plays after it are recorded with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingBackend.h"
#include "tests/audio/TestClips.h"

namespace {

using engine::AudioSystem;
using engine::ClipHandle;

class EffectPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = AudioSystem::CreateRecording();
    goal = AudioSystem::LoadClip(audiotest::WriteWav(dir / "GoalIn.wav", {0.3}));
    swish = AudioSystem::LoadClip(audiotest::WriteWav(dir / "Swish.wav", {0.2}));
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(swish, nullptr);
  }
  // Declared first and so destroyed last, after the audio system and the clips loaded from its
  // files.
  test::TempDir dir;
  std::unique_ptr<AudioSystem> audio;
  ClipHandle goal, swish;
};

// Volumes are clamped to 0..1: 1.5 plays at 1 and -0.2 at 0. NaN has its own case because every
// ordered comparison with it is false, so a plain clamp could let it through; it must play at 0.
TEST_F(EffectPlaybackTest, VolumeIsRecordedPerPlayAndKeptInRange) {
  const struct {
    float asked, played;
  } cases[] = {{0.7f, 0.7f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.2f, 0.0f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) audio->PlayOneShot(goal, c.asked);
  const auto& played = audio->PlayedEffects();
  const auto& reached = audio->Recording()->Effects();
  ASSERT_EQ(played.size(), std::size(cases));
  ASSERT_EQ(reached.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(played[i].volume, cases[i].played) << i;
    EXPECT_FLOAT_EQ(reached[i].volume, cases[i].played) << i;
  }
}

// Five calls leave four records, since the null clip adds none. Three carry frame 7 and one frame
// 8, and the repeated clip gets a record of its own.
TEST_F(EffectPlaybackTest, OverlappingOneShotsAreAllPlayedWithTheirFrame) {
  audio->BeginFrame(7, 0.25);
  audio->PlayOneShot(goal, 0.5f);
  audio->PlayOneShot(swish, 0.6f);
  audio->PlayOneShot(goal, 0.4f);  // same clip again while the first still sounds
  audio->BeginFrame(8, 0.28);
  audio->PlayOneShot(swish, 1.0f);
  audio->PlayOneShot(nullptr, 1.0f);  // a clip that failed to load plays nothing

  const auto& played = audio->PlayedEffects();
  ASSERT_EQ(played.size(), 4u);
  const struct {
    std::uint64_t frame;
    const char* name;
    double time;
  } expected[] = {{7, "GoalIn", 0.25}, {7, "Swish", 0.25}, {7, "GoalIn", 0.25}, {8, "Swish", 0.28}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(played[i].frame, expected[i].frame) << i;
    EXPECT_EQ(played[i].name, expected[i].name) << i;
    EXPECT_DOUBLE_EQ(played[i].time, expected[i].time) << i;
  }
  EXPECT_EQ(audio->Recording()->Effects().size(), 4u);
}

// Each frame plays one effect, so the frame number is also the play's index. If 10 were dropped,
// the oldest one left would be from frame 10, which is why the front frame must equal the dropped
// count. The size may be below the limit, so dropping several at once is allowed.
TEST_F(EffectPlaybackTest, LongSessionKeepsTheNewestEffectsWithinTheLimit) {
  const std::size_t total = AudioSystem::kMaxPlayedEffects + 10;
  for (std::size_t i = 0; i < total; ++i) {
    audio->BeginFrame(i, static_cast<double>(i) / 30.0);
    audio->PlayOneShot(goal, 1.0f);
  }
  const auto& played = audio->PlayedEffects();
  EXPECT_LE(played.size(), AudioSystem::kMaxPlayedEffects);
  EXPECT_EQ(played.size() + audio->DroppedEffectCount(), total);
  EXPECT_EQ(played.back().frame, total - 1);
  EXPECT_EQ(played.front().frame, audio->DroppedEffectCount());
}

}  // namespace
