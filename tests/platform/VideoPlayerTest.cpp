/*
 * Drives the video player by hand with explicit time steps, so playback is checked without a real
 * clock. A short clip is encoded first, with each frame a distinct grey, which lets a test tell
 * from one pixel which frame is showing. The fixture's callbacks append event names to a list, and
 * tests compare that list after calling Step. A second player that produces no pictures is held to
 * the same order of events.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <string>
#include <vector>

#include "engine/platform/FfmpegVideoPlayer.h"
#include "engine/platform/Files.h"
#include "engine/platform/VideoPlayer.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 10;
constexpr int kFps = 10;

// Grey level of frame i as luma; each frame is one flat grey, brighter than the last.
int LumaOf(int frame) {
  // Frame 9 gives 196, so all ten frames stay inside the 16 to 235 range of video luma.
  return 16 + 20 * frame;
}
// Stretches video luma 16 to 235 onto 0 to 255. Frame 4 has luma 96, so 80 * 255 / 219 = 93.
// Neighbouring frames are about 23 apart, so the tolerance of 12 used in the tests rejects the
// expected grey of a wrong frame.
int ExpectedGrey(int frame) {
  return (LumaOf(frame) - 16) * 255 / 219;
}

// Writes a tiny MPEG-4 (simple profile) clip into an AVI with libavformat/libavcodec themselves, so the
// test needs no sample file from anywhere.
bool WriteTestClip(const std::string& path) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = codec && stream && enc && frame && packet;
  // Hands every packet the encoder has ready to the muxer. EAGAIN means it wants more input and is
  // the normal end of a round; AVERROR_EOF is accepted only while flushing.
  auto drain = [&](bool flushing) {
    int rc;
    while ((rc = avcodec_receive_packet(enc, packet)) == 0) {
      // Writing the header may change the stream's time base, so timestamps are converted from the
      // encoder's units.
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet);
    }
    return rc == AVERROR(EAGAIN) || (flushing && rc == AVERROR_EOF);
  };
  if (ok) {
    enc->width = kWidth;
    enc->height = kHeight;
    enc->time_base = AVRational{1, kFps};
    enc->framerate = AVRational{kFps, 1};
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->gop_size = 5;
    enc->bit_rate = 400000;
    // This flag has to be set before avcodec_open2, which decides where the codec headers go. The
    // parameters are copied to the stream after opening, so they include what the encoder filled
    // in.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(enc, codec, nullptr) >= 0 &&
         avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
    stream->time_base = enc->time_base;
  }
  if (ok) ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  if (ok) ok = avformat_write_header(out, nullptr) >= 0;
  if (ok) {
    frame->format = enc->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    ok = av_frame_get_buffer(frame, 0) >= 0;
  }
  for (int i = 0; ok && i < kFrames; ++i) {
    // The encoder may still hold a reference to the previous picture. This call gives the frame
    // its own buffer in that case, so refilling it cannot alter a picture still being encoded.
    ok = av_frame_make_writable(frame) >= 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(LumaOf(i));
    // In 4:2:0 each chroma plane has half the width and height. The value 128 is neutral, which
    // leaves pure grey. Rows are addressed through linesize because they may be padded.
    for (int y = 0; y < kHeight / 2; ++y)
      for (int x = 0; x < kWidth / 2; ++x) {
        frame->data[1][y * frame->linesize[1] + x] = 128;
        frame->data[2][y * frame->linesize[2] + x] = 128;
      }
    // Counted in units of 1 / kFps, so frame i is due at i * 0.1 s and the clip lasts 1 s.
    frame->pts = i;
    ok = ok && avcodec_send_frame(enc, frame) >= 0 && drain(false);
  }
  // A null frame tells the encoder that no more input follows, so it releases the packets it was
  // holding back. They must be written before the trailer.
  if (ok) ok = avcodec_send_frame(enc, nullptr) >= 0 && drain(true);
  if (ok) ok = av_write_trailer(out) >= 0;
  // Runs after failures too, since the steps above only clear ok. The file is closed while the
  // format context that holds its handle still exists.
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(out);
  return ok;
}

// One channel is enough because red, green and blue are equal in a grey picture.
int CentreGrey(const VideoPlayer& player) {
  const Image& image = player.currentFrame();
  return image.Pixel(image.width / 2, image.height / 2)[0];
}

class FfmpegVideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clip = dir / "clip.avi";
    ASSERT_TRUE(WriteTestClip(clip));
    player.onPrepared = [this] { events.push_back("prepared"); };
    player.onStarted = [this] { events.push_back("started"); };
    player.onLoopPoint = [this] { events.push_back("end"); };
    player.onError = [this](const std::string&) { events.push_back("error"); };
  }

  test::TempDir dir;
  std::string clip;
  FfmpegVideoPlayer player;
  std::vector<std::string> events;
};

TEST_F(FfmpegVideoPlayerTest, PreparesPlaysAndAdvancesWithTime) {
  player.SetSource(clip);
  player.Prepare();
  EXPECT_TRUE(events.empty());  // events arrive inside Step, never inside the call
  player.Step(0.0);
  ASSERT_EQ(events, (std::vector<std::string>{"prepared"}));
  EXPECT_EQ(player.width(), kWidth);
  EXPECT_EQ(player.height(), kHeight);
  EXPECT_EQ(player.frameVersion(), 0u);

  player.Play();
  player.Step(0.0);
  ASSERT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
  ASSERT_EQ(player.currentFrame().width, kWidth);
  ASSERT_EQ(player.currentFrame().channels, 4);
  EXPECT_EQ(player.currentFrame().Pixel(0, 0)[3], 255);
  EXPECT_NEAR(CentreGrey(player), ExpectedGrey(0), 12);
  std::uint64_t version = player.frameVersion();
  EXPECT_EQ(version, 1u);

  player.Step(0.05);  // still frame 0: nothing new to upload
  EXPECT_EQ(player.frameVersion(), version);
  // The two half steps add up to 0.1 s, which is when frame 1 is due.
  player.Step(0.05);
  EXPECT_EQ(player.frameVersion(), version + 1);
  EXPECT_NEAR(CentreGrey(player), ExpectedGrey(1), 12);

  // The clock now stands at 0.45 s, which falls in frame 4's span from 0.4 to 0.5 s.
  player.Step(0.35);  // a long frame skips ahead to frame 4 with one conversion
  EXPECT_EQ(player.frameVersion(), version + 2);
  EXPECT_NEAR(CentreGrey(player), ExpectedGrey(4), 12);
}

TEST_F(FfmpegVideoPlayerTest, StopsAtTheEndUnlessLooping) {
  player.SetSource(clip);
  player.Play();  // without Prepare: prepares first
  player.Step(0.0);
  player.Step(0.0);
  // Runs 1.5 s against a 1 s clip, so the steps after the end must neither repeat the event nor
  // clear the last picture.
  for (int i = 0; i < 15; ++i) player.Step(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "end"}));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_NEAR(CentreGrey(player), ExpectedGrey(kFrames - 1), 12);

  events.clear();
  // Stop must rewind but keep the clip prepared: the next Play shows frame 0 and reports no second
  // "prepared".
  player.Stop();
  player.SetLooping(true);
  player.Play();
  player.Step(0.0);
  EXPECT_NEAR(CentreGrey(player), ExpectedGrey(0), 12);
  for (int i = 0; i < 12; ++i) player.Step(0.1);  // 1.2 s into a 1 s clip
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(events, (std::vector<std::string>{"started", "end"}));
  // 1.2 s wraps to 0.2 s in the second pass, which is frame 2.
  EXPECT_NEAR(CentreGrey(player), ExpectedGrey(2), 12);
}

TEST_F(FfmpegVideoPlayerTest, UnreadableFileReportsAnError) {
  ASSERT_TRUE(Files::WriteText(dir / "junk.mp4", "this is not a video"));
  // One file does not exist and the other opens but holds no video. Both must give a single error
  // and no "prepared" or "started".
  for (std::string source : {dir / "missing.mp4", dir / "junk.mp4"}) {
    events.clear();
    player.SetSource(source);
    player.Play();
    player.Step(0.0);
    EXPECT_EQ(events, (std::vector<std::string>{"error"})) << source;
    EXPECT_FALSE(player.IsPlaying());
  }
}

TEST(NullVideoPlayerTest, SameEventsNoFrames) {
  test::TempDir dir;
  // The content is not a video, and this player must still accept it, while the missing file below
  // gives an error.
  ASSERT_TRUE(Files::WriteText(dir / "clip.mp4", "x"));
  NullVideoPlayer player;
  std::vector<std::string> events;
  player.onPrepared = [&] { events.push_back("prepared"); };
  player.onStarted = [&] { events.push_back("started"); };
  player.onError = [&](const std::string&) { events.push_back("error"); };
  player.SetSource(dir / "clip.mp4");
  player.Prepare();
  player.Step(0.0);
  EXPECT_GT(player.width(), 0);
  player.Play();
  player.Step(0.0);
  player.Step(0.5);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
  EXPECT_TRUE(player.currentFrame().Empty());
  EXPECT_EQ(player.frameVersion(), 0u);

  events.clear();
  player.SetSource(dir / "missing.mp4");
  player.Play();
  player.Step(0.0);
  EXPECT_EQ(events, (std::vector<std::string>{"error"}));
}

}  // namespace
}  // namespace engine
