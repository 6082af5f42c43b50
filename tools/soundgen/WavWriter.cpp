/*
 * Turns one float channel into 16-bit samples behind a 44-byte WAV header, emitting integers low
 * byte first because the format is little-endian whatever the host.
 */
#include "tools/soundgen/WavWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace soundgen {
namespace {

void Put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::string WriteWav(const std::filesystem::path& path, const Buffer& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot create " + path.string();
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // Counts everything after this field: 36 header bytes plus the data, so 100 samples give 236.
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  // Triangular dither from a fixed seed: quiet tails fade into noise instead of stepping.
  Rng dither(0xD17E5);
  for (float s : samples) {
    const double d = (dither.Unit() - dither.Unit()) / 32768.0;
    // The upper limit is one step below 1.0, since 1.0 would scale to 32768 and wrap to -32768 in
    // 16 bits.
    const double v = std::clamp(static_cast<double>(s) + d, -1.0, 32767.0 / 32768.0);
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32768.0))));
  }
  out.close();
  if (!out) return "cannot write " + path.string();
  return {};
}

}  // namespace soundgen
