/*
 * Finds a sound file's format and length without decoding its samples. ReadClipInfo looks at the
 * first 12 bytes and hands RIFF/WAVE files to a chunk walk and OggS files to libvorbisfile. Each
 * failure comes back as a short text in the variant, which AudioClip::Load puts into its log line.
 */
#include "engine/audio/ClipInfo.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

namespace engine {
namespace {

// Assembles the bytes by hand, so the result depends neither on the host's byte order nor on the
// alignment of p.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Walks the RIFF chunks instead of assuming the 44-byte layout: other tools put LIST or fact
// chunks before "data", and a file cut short must not claim more length than it holds.
std::variant<ClipInfo, std::string> ReadWav(std::ifstream& in, std::uintmax_t fileSize) {
  // Skips "RIFF", the 4-byte overall size and "WAVE"; the first chunk header follows.
  in.seekg(12);
  std::uint32_t byteRate = 0;
  bool haveFormat = false;
  std::array<unsigned char, 8> header{};
  while (in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    const std::uint32_t size = Le32(header.data() + 4);
    // Kept so that the skip to the next chunk counts from the body's start, however much of it was
    // read. It is also wide enough that adding a 32-bit size does not wrap.
    const std::uintmax_t bodyStart = static_cast<std::uintmax_t>(in.tellg());
    if (std::equal(header.begin(), header.begin() + 4, "fmt ")) {
      // Only the first 16 bytes are needed; a longer format chunk is accepted and its rest
      // skipped.
      if (size < 16) return std::string("WAV format chunk too short");
      std::array<unsigned char, 16> fmt{};
      if (!in.read(reinterpret_cast<char*>(fmt.data()), fmt.size()))
        return std::string("WAV format chunk cut short");
      const std::uint16_t channels = Le16(fmt.data() + 2);
      const std::uint32_t sampleRate = Le32(fmt.data() + 4);
      byteRate = Le32(fmt.data() + 8);
      // byteRate is the divisor for the length below, so zero must not get past here.
      if (channels == 0 || sampleRate == 0 || byteRate == 0)
        return std::string("WAV format chunk has zero channels, rate or byte rate");
      haveFormat = true;
    } else if (std::equal(header.begin(), header.begin() + 4, "data")) {
      if (!haveFormat) return std::string("WAV data chunk before its format chunk");
      const std::uintmax_t available = fileSize > bodyStart ? fileSize - bodyStart : 0;
      // The smaller of the declared and the present size counts. With 176400 bytes declared, 88200
      // present and a byte rate of 176400, the length is 0.5 s, not 1 s.
      const std::uintmax_t bytes = std::min<std::uintmax_t>(size, available);
      return ClipInfo{AudioFormat::Wav, static_cast<double>(bytes) / byteRate};
    }
    // Chunks are padded to an even length.
    in.seekg(static_cast<std::streamoff>(bodyStart + size + (size & 1u)));
  }
  return std::string("WAV file has no data chunk");
}

std::variant<ClipInfo, std::string> ReadOgg(const std::filesystem::path& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return std::string("not a readable Ogg Vorbis stream");
  // Link -1 asks for the length of the whole stream, chained parts included; a negative result is
  // an error code.
  const double total = ov_time_total(&vf, -1);
  // Comes before the check so that both returns leave the file closed and the decoder's memory
  // freed.
  ov_clear(&vf);
  if (total < 0) return std::string("Ogg Vorbis stream has no known length");
  return ClipInfo{AudioFormat::Ogg, total};
}

}  // namespace

std::variant<ClipInfo, std::string> ReadClipInfo(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload does not throw. A directory also ends here, as "no such file".
  if (!std::filesystem::is_regular_file(path, ec)) return std::string("no such file");
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) return "cannot read its size: " + ec.message();
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 12> magic{};
  if (!in.read(reinterpret_cast<char*>(magic.data()), magic.size()))
    return std::string("too short for a sound file");
  if (std::equal(magic.begin(), magic.begin() + 4, "RIFF") &&
      std::equal(magic.begin() + 8, magic.end(), "WAVE"))
    return ReadWav(in, fileSize);
  if (std::equal(magic.begin(), magic.begin() + 4, "OggS")) {
    // ov_fopen opens the path itself, so this stream is no longer needed.
    in.close();
    return ReadOgg(path);
  }
  return std::string("neither WAV nor Ogg Vorbis");
}

}  // namespace engine
