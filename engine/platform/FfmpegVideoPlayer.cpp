/*
 * Plays a video file by decoding it with FFmpeg and turning the picture due at the current time
 * into an RGBA image. Prepare and Play open the source and only set flags; Step, called with the
 * elapsed time, reports them through the callbacks and moves the clock. ShowUpTo then pulls frames
 * from the decoder until one lies in the future, and converts only the latest one that is due. At
 * the end of the clip it either rewinds and carries on or stops playing.
 */
#include "engine/platform/FfmpegVideoPlayer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "engine/core/Log.h"
#include "engine/platform/FfmpegLibraries.h"

namespace engine {
namespace {

std::string AvError(const ffmpeg::Calls& ff, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff.av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Owns every FFmpeg object of one open clip. A decoded frame moves from `decoded` (pending) to
// `due`, and from there into the image. `ff` is a reference, so the call table must outlive the
// decoder.
struct FfmpegVideoPlayer::Decoder {
  explicit Decoder(const ffmpeg::Calls& calls) : ff(calls) {}
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  const ffmpeg::Calls& ff;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* decoded = nullptr;  // the next frame, not shown yet (when hasPending)
  AVFrame* due = nullptr;      // the latest frame whose time has come, not converted yet
  int stream = -1;
  double timeBase = 0;
  std::int64_t startPts = 0;
  double frameDuration = 1.0 / 30.0;
  // Set when the file has no more packets; the decoder may still hold frames then, which is why
  // inputDone is separate.
  bool inputEnded = false;
  bool hasPending = false;
  double pendingTime = 0;
  bool hasDue = false;
  bool inputDone = false;  // the decoder has given its last frame
  std::int64_t framesSinceRewind = 0;
  double lastFrameTime = 0;

  // Also runs after an Open that failed halfway; these calls accept pointers that are still null.
  ~Decoder() {
    ff.sws_freeContext(sws);
    ff.av_frame_free(&decoded);
    ff.av_frame_free(&due);
    ff.av_packet_free(&packet);
    ff.avcodec_free_context(&codec);
    ff.avformat_close_input(&format);
  }

  bool Open(const std::string& path, std::string& error) {
    int rc = ff.avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
      error = "cannot open video " + path + ": " + AvError(ff, rc);
      return false;
    }
    if ((rc = ff.avformat_find_stream_info(format, nullptr)) < 0) {
      error = "cannot read video " + path + ": " + AvError(ff, rc);
      return false;
    }
    const AVCodec* decoder = nullptr;
    stream = ff.av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
      error = "no playable video stream in " + path;
      return false;
    }
    AVStream* st = format->streams[stream];
    codec = ff.avcodec_alloc_context3(decoder);
    if (!codec || ff.avcodec_parameters_to_context(codec, st->codecpar) < 0 ||
        (rc = ff.avcodec_open2(codec, decoder, nullptr)) < 0) {
      error = "cannot start the video decoder for " + path;
      return false;
    }
    if (codec->width <= 0 || codec->height <= 0) {
      error = "video " + path + " has no picture size";
      return false;
    }
    timeBase = av_q2d(st->time_base);
    // Some streams do not start at timestamp 0; FrameTime subtracts this so that the clip does.
    startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    AVRational rate = ff.av_guess_frame_rate(format, st, nullptr);
    // The inverse of the rate: 25 frames per second give 0.04 s. Without a known rate the default
    // of 1/30 s stays.
    if (rate.num > 0 && rate.den > 0) frameDuration = av_q2d(av_inv_q(rate));
    packet = ff.av_packet_alloc();
    decoded = ff.av_frame_alloc();
    due = ff.av_frame_alloc();
    if (!packet || !decoded || !due) {
      error = "out of memory opening " + path;
      return false;
    }
    return true;
  }

  // Seconds from the start of the clip. With a time base of 1/90000 and a start of 9000, timestamp
  // 12600 gives 0.04. A frame without a timestamp is placed by its count, so this must run before
  // framesSinceRewind is raised for it.
  double FrameTime(const AVFrame* f) const {
    if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
      return static_cast<double>(f->best_effort_timestamp - startPts) * timeBase;
    }
    return static_cast<double>(framesSinceRewind) * frameDuration;
  }

  // Decodes the next frame into `decoded`; false at the end of the stream (or on an error,
  // which for a promotion clip is the same thing).
  bool Next() {
    for (;;) {
      int rc = ff.avcodec_receive_frame(codec, decoded);
      if (rc == 0) return true;
      // EAGAIN means that the decoder wants more input; any other code ends the clip.
      if (rc != AVERROR(EAGAIN)) return false;
      if (inputEnded) return false;
      rc = ff.av_read_frame(format, packet);
      if (rc < 0) {
        ff.avcodec_send_packet(codec, nullptr);  // drain what the decoder still holds
        inputEnded = true;
        continue;
      }
      // Packets of other streams, such as sound, are read and dropped.
      if (packet->stream_index == stream) ff.avcodec_send_packet(codec, packet);
      ff.av_packet_unref(packet);
    }
  }

  // Goes back to the start and forgets frames already decoded. The flush is needed because a
  // drained decoder takes no new packets until then. lastFrameTime keeps its value until the next
  // frame is decoded.
  bool Rewind() {
    int rc = ff.av_seek_frame(format, stream, startPts, AVSEEK_FLAG_BACKWARD);
    // Second try for files where the stream itself cannot be sought: the whole file, to a point no
    // later than 0.
    if (rc < 0) rc = ff.avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0);
    ff.avcodec_flush_buffers(codec);
    inputEnded = false;
    hasPending = false;
    hasDue = false;
    inputDone = false;
    framesSinceRewind = 0;
    return rc >= 0;
  }

  bool Convert(Image& out) {
    int w = due->width, h = due->height;
    // Reuses the scaler while size and format stay the same, and replaces it when they change.
    // Source and target have the same size, so only the pixel format is converted.
    sws = ff.sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(due->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    // The image is allocated again only when its shape changes, not for each frame.
    if (out.width != w || out.height != h || out.channels != 4) out = Image(w, h, 4);
    std::uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    // Four bytes per pixel with no padding: a width of 640 gives rows of 2560 bytes.
    int dstStride[4] = {w * 4, 0, 0, 0};
    ff.sws_scale(sws, due->data, due->linesize, 0, h, dst, dstStride);
    return true;
  }
};

FfmpegVideoPlayer::FfmpegVideoPlayer() = default;
FfmpegVideoPlayer::~FfmpegVideoPlayer() = default;

// Drops the clip together with any news not yet reported. The last picture and its version stay as
// they are.
void FfmpegVideoPlayer::ResetSource() {
  decoder_.reset();
  preparedPending_ = errorPending_ = playing_ = startedPending_ = false;
  time_ = 0;
}

// True as soon as the clip is open, which is before the Step that emits onPrepared.
bool FfmpegVideoPlayer::IsPrepared() const {
  return decoder_ != nullptr;
}
int FfmpegVideoPlayer::width() const {
  return decoder_ ? decoder_->codec->width : 0;
}
int FfmpegVideoPlayer::height() const {
  return decoder_ ? decoder_->codec->height : 0;
}

// Does nothing when a clip is already open. decoder_ is set only after everything has succeeded,
// so the other methods never see a half-opened clip. After a failure it stays empty, and the next
// call tries again.
bool FfmpegVideoPlayer::Open() {
  if (decoder_) return true;
  std::string error;
  const ffmpeg::Calls* calls = ffmpeg::Load(error);
  auto decoder = calls ? std::make_unique<Decoder>(*calls) : nullptr;
  if (!decoder || !decoder->Open(source_, error)) {
    Log::Error("video: " + error);
    error_ = error;
    errorPending_ = true;
    return false;
  }
  decoder_ = std::move(decoder);
  preparedPending_ = true;
  return true;
}

void FfmpegVideoPlayer::Prepare() {
  Open();
}

void FfmpegVideoPlayer::Play() {
  // Calling it while playing does not restart the clip. When opening fails, the error waits for
  // the next Step.
  if (playing_ || !Open()) return;
  playing_ = true;
  startedPending_ = true;
  time_ = 0;
}

void FfmpegVideoPlayer::Stop() {
  playing_ = false;
  startedPending_ = false;
  time_ = 0;
  // The clip stays open, so a later Play starts without loading it again.
  if (decoder_) decoder_->Rewind();
}

// Delivers what the other calls have left pending, then advances. Each flag is cleared before its
// callback runs, so a flag set again inside the callback survives until the next Step. An error
// takes up the whole Step, while onPrepared can be followed by the first picture in the same one.
void FfmpegVideoPlayer::Step(double dtSeconds) {
  if (errorPending_) {
    errorPending_ = false;
    if (onError) onError(error_);
    return;
  }
  if (preparedPending_) {
    preparedPending_ = false;
    Emit(onPrepared);
  }
  if (!playing_ || !decoder_) return;
  if (startedPending_) {
    // Playback starts in this frame at time 0 with its first picture showing.
    startedPending_ = false;
    ShowUpTo(0);
    Emit(onStarted);
    return;
  }
  time_ += dtSeconds;
  ShowUpTo(time_);
}

// Each round either fetches a frame, moves a due one along or handles the end. After a long step
// several frames may be due; each replaces the one before, and only the last is converted.
void FfmpegVideoPlayer::ShowUpTo(double t) {
  Decoder& d = *decoder_;
  // Absorbs rounding in the summed time, so that a frame due exactly now is not held back until
  // the next Step.
  constexpr double kEpsilon = 1e-6;
  for (;;) {
    if (!d.hasPending && !d.inputDone) {
      if (d.Next()) {
        d.hasPending = true;
        d.pendingTime = d.FrameTime(d.decoded);
        d.lastFrameTime = d.pendingTime;
        ++d.framesSinceRewind;
      } else {
        d.inputDone = true;
      }
    }
    if (d.hasPending) {
      if (d.pendingTime > t + kEpsilon) break;
      // The move below overwrites its target without releasing it, so the older picture must be
      // let go first. The move also leaves `decoded` empty for the next frame.
      d.ff.av_frame_unref(d.due);
      d.ff.av_frame_move_ref(d.due, d.decoded);
      d.hasDue = true;
      d.hasPending = false;
      continue;
    }
    // No frame left: the clip ends when the last frame's own time is over, not when it starts.
    double length = d.lastFrameTime + d.frameDuration;
    // With 0.04 s frames and the last one at 1.96, the clip ends at 2.0; until then the last
    // picture stays.
    if (t + kEpsilon < length) break;
    // Done before the callback, so that onLoopPoint finds the final picture in place.
    if (d.hasDue && d.Convert(frame_)) ++frameVersion_;
    d.hasDue = false;
    Emit(onLoopPoint);
    // playing_ is tested after the callback, which may have stopped the player. The frame count
    // ends playback when a pass gave no frames at all; otherwise this loop could spin on an empty
    // clip.
    if (looping_ && playing_ && d.framesSinceRewind > 0) {
      d.Rewind();
      // A time of 2.01 in a 2.0 s clip continues at 0.01, which keeps the loop in step with the
      // clock. If more than a whole clip is left over, the next round handles that end too.
      time_ = std::max(0.0, time_ - length);  // carry the time past the end over
      t = time_;
      continue;
    }
    playing_ = false;
    return;
  }
  if (d.hasDue) {
    // The version rises only with a new picture, so it tells whether frame_ has changed.
    if (d.Convert(frame_)) ++frameVersion_;
    d.hasDue = false;
  }
}

}  // namespace engine
