#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/common/TempDir.h"

namespace audiotest {

struct WavSpec {
  double seconds = 1.0;
  int rate = 44100;
  int channels = 1;
  bool listChunkFirst = false;    // an odd-sized LIST chunk before "data", as editors write
  std::uint32_t claimedExtra = 0;  // bytes the data chunk claims beyond what is written
};

// A 440 Hz sine in 16-bit PCM.
std::filesystem::path WriteWav(const std::filesystem::path& path, const WavSpec& spec);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Where the build put the generated sounds.
std::filesystem::path AssetDir();

}  // namespace audiotest
