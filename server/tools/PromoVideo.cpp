// Renders the sample promotion clips the server ships: a ball flicked from the launcher arcs into
// a hoop and drops through the net, four seconds on a loop; "night" plays it under the lights
// of an evening court.
// Drawn and encoded here (MPEG-4 in an MP4 file), so the game has a real video to download
// without any fetched media.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// This makes 60 frames. Both sizes are even, so the chroma planes that ToYuv fills are exactly 240
// by 135.
constexpr int W = 480, H = 270, Fps = 15, Seconds = 4;

// Channels run from 0 to 1; ToYuv scales them by 255.
struct Rgb {
  float r, g, b;
};

// One picture, stored row by row. It is reused for all frames, which works because Draw repaints
// the whole background first.
struct Canvas {
  std::vector<Rgb> px = std::vector<Rgb>(static_cast<std::size_t>(W) * H);
  // Blends c over the pixel: a = 0.25 moves each channel a quarter of the way to c. Points outside
  // the picture are dropped, so shapes may hang over the edges.
  void Put(int x, int y, Rgb c, float a = 1.0f) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    Rgb& p = px[static_cast<std::size_t>(y) * W + x];
    p = {p.r + (c.r - p.r) * a, p.g + (c.g - p.g) * a, p.b + (c.b - p.b) * a};
  }
  // Smooths the rim by measuring from pixel centres: with radius 7, a centre 6.5 away is fully
  // covered, 7 away half, and 7.5 away not at all. The extra pixel around the loops' bounds leaves
  // room for that rim.
  void Disc(float cx, float cy, float radius, Rgb c) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
      for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
        const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        Put(x, y, c, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
      }
  }
  // x1 and y1 are exclusive, so Box(0, 200, W, H) ends exactly at the picture's edge.
  void Box(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, c);
  }
};

// Where the ball is `t` seconds into the loop: a flick, the arc, the drop through the ring.
void BallAt(double t, float& x, float& y, float& size) {
  // The motion repeats every two seconds, so the four-second clip shows it twice and its end meets
  // its start.
  const double flight = std::fmod(t, 2.0);
  // Goes from 0 to 1 in the first 1.3 seconds and then stays at 1, which holds x at 330 and the
  // radius at 16 for the rest of the cycle.
  const double k = std::min(flight / 1.3, 1.0);
  x = static_cast<float>(90 + (330 - 90) * k);
  y = static_cast<float>(240 - 230 * k + 200 * k * k);
  size = static_cast<float>(26 - 10 * k);
  if (flight > 1.3) y += static_cast<float>((flight - 1.3) * 120);
}

// Paints from back to front, each shape covering what was drawn before it, so the order of the
// calls decides what hides what.
void Draw(Canvas& c, double t, bool night) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float k = static_cast<float>(y) / H;
      c.px[static_cast<std::size_t>(y) * W + x] =
          night ? Rgb{0.03f + 0.10f * k, 0.02f + 0.05f * k, 0.10f + 0.12f * k}
                : Rgb{0.10f + 0.05f * k, 0.12f + 0.06f * k, 0.24f - 0.06f * k};
    }
  if (night)
    for (int i = 0; i < 4; ++i) c.Disc(60.0f + i * 120.0f, 18.0f, 7.0f, {1.0f, 0.95f, 0.7f});  // floodlights
  const Rgb floor = night ? Rgb{0.20f, 0.36f, 0.55f} : Rgb{0.72f, 0.45f, 0.24f};
  c.Box(0, 200, W, H, floor);
  for (int x = 0; x < W; x += 60)
    c.Box(x, 200, x + 2, H, {floor.r * 0.85f, floor.g * 0.85f, floor.b * 0.85f});
  c.Box(290, 40, 380, 100, {0.95f, 0.95f, 0.95f});  // the backboard
  c.Box(318, 62, 352, 84, {0.86f, 0.20f, 0.24f});
  c.Box(322, 66, 348, 80, {0.95f, 0.95f, 0.95f});
  // The net, swinging after a goal.
  const double since = std::fmod(t, 2.0) - 1.35;
  const float swing =
      since > 0 && since < 0.5 ? static_cast<float>(std::sin(since * 30) * 4 * (0.5 - since)) : 0;
  // Seven strands hang from x = 310 to about 350 and lean towards 335; the leftmost ends near 319
  // when still. The swing is scaled by s / 28, so the top stays fixed to the ring and the bottom
  // moves most.
  for (int i = 0; i <= 6; ++i) {
    const float x0 = 310 + i * 6.7f;
    for (int s = 0; s < 28; ++s)
      c.Put(int(x0 + (335 - x0) * s / 70.0f + swing * s / 28.0f), 108 + s, {1, 1, 1}, 0.8f);
  }
  float bx, by, size;
  BallAt(t, bx, by, size);
  c.Disc(bx, by, size, {0.96f, 0.52f, 0.16f});
  c.Box(int(bx - size), int(by) - 1, int(bx + size), int(by) + 1, {0.25f, 0.12f, 0.05f});
  c.Box(308, 104, 364, 108, {0.86f, 0.20f, 0.24f});  // the ring, in front of the ball
  // A gold flash on the goal.
  if (since > 0 && since < 0.4)
    for (int y = 20; y < 36; ++y)
      for (int x = 150; x < 250; ++x) c.Put(x, y, {1.0f, 0.82f, 0.25f}, static_cast<float>(1 - since / 0.4));
}

// Clamps before the cast because converting an out-of-range float to an integer is undefined;
// fractions are cut off, not rounded.
std::uint8_t Clamp8(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Converts to limited-range YUV 4:2:0: black gets luma 16 and white 235, while greys sit at about
// 128 in both chroma planes. Rows are stepped by linesize, which may be wider than the picture
// because of padding.
void ToYuv(const Canvas& c, AVFrame& f) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgb p = c.px[static_cast<std::size_t>(y) * W + x];
      const float r = p.r * 255, g = p.g * 255, b = p.b * 255;
      f.data[0][y * f.linesize[0] + x] = Clamp8(16 + 0.257f * r + 0.504f * g + 0.098f * b);
      // One chroma sample serves a 2 by 2 block and is taken from its top left pixel, without
      // averaging.
      if (x % 2 == 0 && y % 2 == 0) {
        f.data[1][(y / 2) * f.linesize[1] + x / 2] = Clamp8(128 - 0.148f * r - 0.291f * g + 0.439f * b);
        f.data[2][(y / 2) * f.linesize[2] + x / 2] = Clamp8(128 + 0.439f * r - 0.368f * g - 0.071f * b);
      }
    }
}

// Sends one frame and writes out every packet the encoder has ready, which may be none. A null
// frame starts the flush that brings out the delayed packets; after it the encoder accepts no more
// frames.
bool Write(AVCodecContext* enc, AVFormatContext* out, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(enc, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(enc, pkt);
    // EAGAIN means the encoder wants another frame first, EOF that the flush is complete; neither
    // is a failure.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    // Writing the header may have changed the stream's time base. If it were 1/15360, a pts of 30
    // in units of 1/15 would become 30720.
    av_packet_rescale_ts(pkt, enc->time_base, stream->time_base);
    pkt->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves pkt blank, so the next receive can reuse
    // it.
    if (av_interleaved_write_frame(out, pkt) < 0) ok = false;
  }
  av_packet_free(&pkt);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "night")) {
    std::cerr << "usage: brondel-promo-video OUT.mp4 [night]\n";
    return 2;
  }
  const bool night = argc == 3;
  const char* path = argv[1];
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp4", path) < 0 || !out) return 1;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) {
    std::cerr << "brondel-promo-video: no MPEG-4 encoder\n";
    return 1;
  }
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = W;
  enc->height = H;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = {1, Fps};
  enc->framerate = {Fps, 1};
  // A key frame at least once a second.
  enc->gop_size = Fps;
  enc->bit_rate = 600000;
  // Must be set before avcodec_open2, which then puts the codec headers into the extradata copied
  // to the stream below, instead of into the key frames.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The same bytes on every build.
  enc->flags |= AV_CODEC_FLAG_BITEXACT;
  out->flags |= AVFMT_FLAG_BITEXACT;
  if (avcodec_open2(enc, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, enc) < 0)
    return 1;
  // Only a request: avformat_write_header may choose another, hence the rescaling in Write.
  stream->time_base = enc->time_base;
  if (avio_open(&out->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
    std::cerr << "brondel-promo-video: cannot write " << path << "\n";
    return 1;
  }
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = W;
  frame->height = H;
  // Allocates from the format and size set just above, so those must come first.
  av_frame_get_buffer(frame, 0);
  Canvas canvas;
  bool ok = true;
  for (int i = 0; i < Fps * Seconds && ok; ++i) {
    // The encoder may still hold a reference to the last picture; this gives the frame its own
    // buffer before ToYuv overwrites it.
    av_frame_make_writable(frame);
    Draw(canvas, static_cast<double>(i) / Fps, night);
    ToYuv(canvas, *frame);
    frame->pts = i;
    ok = Write(enc, out, stream, frame);
  }
  // The flush has to come before the trailer, which completes the file's index. After any failure
  // the remaining steps are skipped.
  ok = ok && Write(enc, out, stream, nullptr) && av_write_trailer(out) == 0;
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  // Closed by hand, since freeing the format context does not close the file.
  avio_closep(&out->pb);
  avformat_free_context(out);
  if (!ok) std::cerr << "brondel-promo-video: encoding failed\n";
  return ok ? 0 : 1;
}
