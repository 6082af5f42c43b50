/*
 * Loads small sound files written for each test, and one shipped track, and checks what the clip
 * reports: name, format and length. No audio system or backend is created, so the answers have to
 * come from the files alone. Files that hold no usable sound must give a null clip.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/audio/TestClips.h"

namespace {

using test::TempDir;
using audiotest::WavSpec;
using engine::AudioClip;
using engine::AudioFormat;

struct WavCase {
  const char* label;
  WavSpec spec;
  double expectedSeconds;
};

// GoogleTest finds this by argument lookup and prints the label in failure messages instead of the
// bytes of the struct.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.label; }

class WavDurationTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDurationTest, LengthComesFromTheHeaderAndTheBytesPresent) {
  TempDir dir;
  const auto& c = GetParam();
  auto clip = AudioClip::Load(audiotest::WriteWav(dir / "Swish.wav", c.spec));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "Swish");
  EXPECT_EQ(clip->Format(), AudioFormat::Wav);
  ASSERT_TRUE(clip->DurationSeconds().has_value());
  EXPECT_NEAR(*clip->DurationSeconds(), c.expectedSeconds, 1e-6);
}

// The labels become the ends of the test names, as in ".../mono", so each must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WavDurationTest,
    ::testing::Values(WavCase{"mono", {1.5, 44100, 1, false, 0}, 1.5},
                      WavCase{"stereo22k", {0.2, 22050, 2, false, 0}, 0.2},
                      WavCase{"listBeforeData", {0.5, 44100, 1, true, 0}, 0.5},
                      // A file cut short claims more than it holds; the bytes present count.
                      WavCase{"truncated", {0.5, 44100, 1, false, 44100}, 0.5}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ClipLoadingTest, OggLengthIsKnownWithoutAnAudioDevice) {
  auto clip = AudioClip::Load(audiotest::AssetDir() / "sounds/bgm/bgm_main.ogg");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "bgm_main");
  EXPECT_EQ(clip->Format(), AudioFormat::Ogg);
  ASSERT_TRUE(clip->DurationSeconds().has_value());
  EXPECT_GE(*clip->DurationSeconds(), 90.0);
}

TEST(ClipLoadingTest, UnusableFilesGiveNoClip) {
  TempDir dir;
  engine::Log::SetMuted(true);
  audiotest::WriteBytes(dir / "empty.wav", "");
  audiotest::WriteBytes(dir / "text.wav", "this is not a sound file at all");
  // The length is passed because the text contains zero bytes: without it the string would end
  // after five bytes.
  audiotest::WriteBytes(dir / "nodata.wav",
                        std::string("RIFF\x04\x00\x00\x00WAVE", 12));
  audiotest::WriteBytes(dir / "fake.ogg", std::string("OggS").append(60, '\0'));
  // missing.wav is not written above, so it covers the file that does not exist. EXPECT carries on
  // after a failure, so the log is unmuted again in any case.
  for (const char* name : {"missing.wav", "empty.wav", "text.wav", "nodata.wav", "fake.ogg"})
    EXPECT_EQ(AudioClip::Load(dir / name), nullptr) << name;
  engine::Log::SetMuted(false);
}

}  // namespace
