/*
 * Encodes two float channels as Vorbis and stores the result in an Ogg file. Samples go in chunks
 * into the encoder's analysis buffer, come out as blocks, become packets and are gathered into
 * pages, which are the only thing written to disk. Failures come back as text, and the destructor
 * of the state holder releases the library's memory on each return path.
 */
#include "tools/soundgen/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>

namespace soundgen {
namespace {

// libvorbis keeps its state in C structs that must be cleared in reverse order.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // The C structs above hold garbage until their init calls run, so these flags tell the
  // destructor what it may clear when the settings are refused early.
  bool dspReady = false;
  bool streamReady = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streamReady) ogg_stream_clear(&stream);
    if (dspReady) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

void WritePage(std::ofstream& out, const ogg_page& page) {
  out.write(reinterpret_cast<const char*>(page.header), page.header_len);
  out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

std::string WriteOgg(const std::filesystem::path& path, const Stereo& audio, float quality,
                     const std::string& title) {
  Encoder enc;
  if (vorbis_encode_init_vbr(&enc.info, 2, kRate, quality) != 0)
    return "the Vorbis encoder refused the settings";
  vorbis_comment_add_tag(&enc.comment, "TITLE", title.c_str());
  vorbis_comment_add_tag(&enc.comment, "ENCODER", "brondel-soundgen");
  vorbis_analysis_init(&enc.dsp, &enc.info);
  vorbis_block_init(&enc.dsp, &enc.block);
  enc.dspReady = true;
  // A fixed serial number keeps the file identical from build to build.
  ogg_stream_init(&enc.stream, 0x42524E44);
  enc.streamReady = true;

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot create " + path.string();

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&enc.stream, &header);
  ogg_stream_packetin(&enc.stream, &headerComment);
  ogg_stream_packetin(&enc.stream, &headerCode);
  // Flushing forces the three header packets out at once, so audio starts on a fresh page as the
  // Ogg Vorbis format demands.
  ogg_page page;
  while (ogg_stream_flush(&enc.stream, &page) != 0) WritePage(out, page);

  // The left channel sets the length; the right one is read with the same indices and must be at
  // least as long.
  const std::size_t total = audio.left.size();
  constexpr std::size_t kChunk = 4096;
  std::size_t done = 0;
  bool ended = false;
  while (!ended) {
    // 10000 samples go in as 4096, 4096 and 1808, then a pass with 0 signals the end.
    const std::size_t n = std::min(kChunk, total - done);
    if (n == 0) {
      vorbis_analysis_wrote(&enc.dsp, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        buffer[0][i] = audio.left[done + i];
        buffer[1][i] = audio.right[done + i];
      }
      vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
      done += n;
    }
    // A chunk may complete no block or several, so drain until the encoder wants more input.
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
      vorbis_analysis(&enc.block, nullptr);
      vorbis_bitrate_addblock(&enc.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
        ogg_stream_packetin(&enc.stream, &packet);
        // Pages come out only when full or at the end of the stream; a partly filled one waits for
        // later packets.
        while (!ended && ogg_stream_pageout(&enc.stream, &page) != 0) {
          WritePage(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // The zero pass must be the last, even if no page carried the end flag.
    if (n == 0) break;
  }
  out.close();
  if (!out) return "cannot write " + path.string();
  return {};
}

}  // namespace soundgen
