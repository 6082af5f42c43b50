/*
 * Exercises the image codec on small synthetic pictures built by one helper, so expected pixels
 * can be computed and no sample files are needed. Lossless and lossy round trips are held to
 * different standards: exact bytes for PNG, a tolerance for JPEG. Further tests feed in input that
 * must be refused with an empty result, and check the geometry of copying a block and flipping
 * rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Files.h"
#include "engine/platform/ImageCodec.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

// Red follows x and green follows y, so a swapped axis or shifted block shows up as wrong values.
// Both sizes must be at least 2, because the divisors are w - 1 and h - 1. With w = 10, x = 2
// gives 2 * 255 / 9 = 56.
Image Gradient(int w, int h, int channels) {
  Image image(w, h, channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
      p[2] = 128;
      if (channels == 4) p[3] = static_cast<std::uint8_t>((x + y) % 256);
    }
  return image;
}

TEST(ImageCodecTest, PngRoundTripIsExact) {
  test::TempDir dir;
  Image image = Gradient(33, 17, 4);
  ASSERT_TRUE(ImageCodec::WritePng(image, dir / "a.png"));
  auto back = ImageCodec::DecodeFile(dir / "a.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 33);
  EXPECT_EQ(back->height, 17);
  EXPECT_EQ(back->channels, 4);
  EXPECT_EQ(back->pixels, image.pixels);
}

TEST(ImageCodecTest, JpegRoundTripIsClose) {
  Image rgb = Gradient(64, 32, 3);
  auto bytes = ImageCodec::EncodeJpeg(rgb, 90);
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 2u);
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xD8);  // JPEG start-of-image
  auto back = ImageCodec::Decode(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 64);
  ASSERT_EQ(back->channels, 4);  // decoding always gives RGBA
  int worst = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(back->Pixel(x, y)[c] - rgb.Pixel(x, y)[c]));
  EXPECT_LT(worst, 24);
  EXPECT_EQ(back->Pixel(5, 5)[3], 255);
}

TEST(ImageCodecTest, BadInputFailsCleanly) {
  EXPECT_EQ(ImageCodec::Decode({}), std::nullopt);
  EXPECT_EQ(ImageCodec::Decode({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'}), std::nullopt);
  auto png = ImageCodec::EncodePng(Gradient(8, 8, 4));
  ASSERT_TRUE(png);
  // The remaining half still starts with the PNG signature, so the failure has to come from the
  // missing data, not from an unknown format.
  png->resize(png->size() / 2);
  EXPECT_EQ(ImageCodec::Decode(*png), std::nullopt);
  EXPECT_EQ(ImageCodec::EncodePng(Image()), std::nullopt);
  EXPECT_EQ(ImageCodec::DecodeFile("/nonexistent/x.png"), std::nullopt);
  // A JPEG Huffman table of 16 x 17 codes, more than a table holds.
  std::vector<std::uint8_t> dht = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x31, 0x00};
  dht.insert(dht.end(), 16, 17);
  dht.resize(dht.size() + 272, 0);
  EXPECT_EQ(ImageCodec::Decode(dht), std::nullopt);
  dht.insert(dht.begin(), 3, 0xFF);  // fill bytes before the start marker
  EXPECT_EQ(ImageCodec::Decode(dht), std::nullopt);
}

TEST(ImageCodecTest, CopyBlockToRgbAndClipping) {
  Image source = Gradient(10, 10, 4);
  Image block = ImageCodec::CopyBlock(source, 2, 3, 4, 5, 3);
  ASSERT_EQ(block.width, 4);
  ASSERT_EQ(block.height, 5);
  ASSERT_EQ(block.channels, 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(block.Pixel(x, y)[c], source.Pixel(x + 2, y + 3)[c]);
  // Columns 8 to 12 meet the source only at 8 and 9, and rows -2 to 2 only at 0 to 2, hence 2 by
  // 3. The result's origin is then source pixel (8, 0).
  Image clipped = ImageCodec::CopyBlock(source, 8, -2, 5, 5, 4);
  EXPECT_EQ(clipped.width, 2);
  EXPECT_EQ(clipped.height, 3);
  EXPECT_EQ(clipped.Pixel(0, 0)[3], source.Pixel(8, 0)[3]);
  EXPECT_TRUE(ImageCodec::CopyBlock(source, 20, 20, 5, 5, 3).Empty());
}

TEST(ImageCodecTest, FlipPutsTheBottomRowOnTop) {
  Image image = Gradient(4, 3, 3);
  Image flipped = image;
  ImageCodec::FlipVertically(flipped);
  // Green is 0, 127 and 255 down the rows, so each row is recognisable.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(flipped.Pixel(1, y)[1], image.Pixel(1, 2 - y)[1]);
}

}  // namespace
}  // namespace engine
