#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace audiotest {

// A fresh folder under the system's temporary folder, removed again with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
