/*
 * Loads each listed effect from the asset folder, bounds its length, then reads the raw header
 * itself to check the sample format independently of AudioClip.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "tests/audio/TestClips.h"

namespace {

// Every effect id has its file, in the format the mixer and the header reader expect.
TEST(GeneratedSoundsTest, EveryEffectIdHasAShortMonoClip) {
  static constexpr const char* kNames[] = {
      "BallDon", "ButtonOn", "ButtonBack", "ButtonPause", "Completed", "Failed", "Result",
      "GoalIn", "Shot", "Swish", "TimeCount", "TimeUp", "GoodNormal", "GoodUp",
      "ExcellentNormal", "ExcellentUp", "ButtonTi", "Ka", "Unlock", "Error"};
  for (const char* name : kNames) {
    const auto path = audiotest::AssetDir() / "sounds/se" / (std::string(name) + ".wav");
    auto clip = engine::AudioClip::Load(path);
    ASSERT_NE(clip, nullptr) << path;
    // Guards the dereferences below; a failed assert also ends the loop, so later names go
    // unchecked.
    ASSERT_TRUE(clip->DurationSeconds().has_value()) << name;
    EXPECT_GT(*clip->DurationSeconds(), 0.05) << name;
    EXPECT_LT(*clip->DurationSeconds(), 6.0) << name;

    std::ifstream in(path, std::ios::binary);
    // 36 bytes reach just past the bit depth at offset 34. Zero filling makes a shorter file fail
    // the checks instead of comparing leftover memory.
    std::array<unsigned char, 36> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    // WAV fields are little-endian: 44100 is stored as 44 AC 00 00 in hex. The fixed offsets hold
    // only with "fmt " as the first chunk.
    const auto u16 = [&](int at) { return header[at] | header[at + 1] << 8; };
    const auto u32 = [&](int at) {
      return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    };
    EXPECT_EQ(u16(20), 1) << name << ": PCM";
    EXPECT_EQ(u16(22), 1) << name << ": mono";
    EXPECT_EQ(u32(24), 44100u) << name;
    EXPECT_EQ(u16(34), 16) << name << ": 16-bit";
  }
}

}  // namespace
