#pragma once

#include <string>

#include "engine/core/SharedLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace engine::ffmpeg {

// The FFmpeg calls the video player makes. Only the Tovrin wall plays video, so the decoding
// libraries (and the seventy-odd codec libraries they pull in, a dozen megabytes of mapped
// pages) are loaded the first time a clip is opened rather than with the game.
#define BRONDEL_FFMPEG_CALLS(X)    \
  X(av_strerror)                   \
  X(av_frame_alloc)                \
  X(av_frame_free)                 \
  X(av_frame_move_ref)             \
  X(av_frame_unref)                \
  X(av_packet_alloc)               \
  X(av_packet_free)                \
  X(av_packet_unref)               \
  X(avcodec_alloc_context3)        \
  X(avcodec_flush_buffers)         \
  X(avcodec_free_context)          \
  X(avcodec_open2)                 \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame)         \
  X(avcodec_send_packet)           \
  X(av_find_best_stream)           \
  X(av_guess_frame_rate)           \
  X(av_read_frame)                 \
  X(av_seek_frame)                 \
  X(avformat_close_input)          \
  X(avformat_find_stream_info)     \
  X(avformat_open_input)           \
  X(avformat_seek_file)            \
  X(sws_getCachedContext)          \
  X(sws_freeContext)               \
  X(sws_scale)

struct Calls {
  BRONDEL_FFMPEG_CALLS(BRONDEL_CALL_POINTER)
};

// The libraries of the FFmpeg version the game was built against, loaded once for the whole run;
// null with the reason when one of them or one of the calls is missing.
const Calls* Load(std::string& error);

}  // namespace engine::ffmpeg
