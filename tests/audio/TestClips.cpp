/*
 * Builds small WAV files for audio tests in memory and writes each in one go. WriteWav assembles
 * everything after the RIFF size field first, so that size can be taken from the finished text;
 * the Put helpers append numbers low byte first, whatever the host's byte order.
 */
#include "tests/audio/TestClips.h"


#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

namespace audiotest {
namespace {

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::filesystem::path WriteWav(const std::filesystem::path& path, const WavSpec& spec) {
  // Rounds to whole frames: 0.5 s at 44100 Hz gives 22050 frames, so 44100 data bytes in mono and
  // 88200 in stereo.
  const auto frames = static_cast<std::uint32_t>(std::llround(spec.seconds * spec.rate));
  const std::uint32_t dataBytes = frames * spec.channels * 2;
  std::string body;
  body += "WAVEfmt ";
  Put32(body, 16);
  Put16(body, 1);
  Put16(body, static_cast<std::uint16_t>(spec.channels));
  Put32(body, static_cast<std::uint32_t>(spec.rate));
  Put32(body, static_cast<std::uint32_t>(spec.rate * spec.channels * 2));
  Put16(body, static_cast<std::uint16_t>(spec.channels * 2));
  Put16(body, 16);
  if (spec.listChunkFirst) {
    body += "LIST";
    // The size counts the five bytes of "INFOx" but not the pad, so a reader must skip six to
    // reach "data".
    Put32(body, 5);
    body += "INFOx";
    body.push_back('\0');  // pad byte of the odd-sized chunk
  }
  body += "data";
  // Only this size takes claimedExtra; the RIFF size below stays that of the bytes in `body`.
  Put32(body, dataBytes + spec.claimedExtra);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double s = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * i / spec.rate);
    for (int c = 0; c < spec.channels; ++c)
      Put16(body, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767)));
  }
  std::string file = "RIFF";
  Put32(file, static_cast<std::uint32_t>(body.size()));
  WriteBytes(path, file + body);
  return path;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path AssetDir() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("BRONDEL_ASSET_DIR"); dir && *dir) return dir;
  return BRONDEL_BUILD_ASSET_DIR;
}

}  // namespace audiotest
