/*
 * Covers the way from a captured picture to a file: cutting out a screen rectangle, choosing the
 * file format by extension, and the refusal of a renderer that draws nothing. The cutting test
 * uses an image whose pixels store their own position, so a wrong offset or a flipped row shows up
 * as a wrong number.
 */
#include "engine/render/ScreenCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/ImageCodec.h"
#include "engine/render/NullRenderer.h"

namespace {

// Each pixel says where it is: r = x, g = row from the top.
engine::Image Numbered(int w, int h, int channels) {
  engine::Image image(w, h, channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
      // Alpha 0 would blacken the colours if the copy multiplied by it; the cases below expect red
      // and green unchanged.
      if (channels == 4) p[3] = 0;
    }
  return image;
}

TEST(ScreenCapture, CopiesARectangleGivenFromTheBottomLeftAsRgb) {
  const engine::Image capture = Numbered(40, 30, 4);
  struct Case {
    int x, y, w, h;
    int expectW, expectH, firstX, firstTopRow;
  };
  // Rectangles count y from the bottom, image rows from the top, so the first row is 30 - (y + h)
  // after cutting. The strip at y = 0 with h = 4 starts at row 26; the one at -5 with h = 10 keeps
  // y 0 to 5 and starts at row 25.
  const Case cases[] = {
      {0, 0, 40, 30, 40, 30, 0, 0},     // whole screen
      {5, 0, 10, 4, 10, 4, 5, 26},      // bottom strip: the last rows of the image
      {30, 20, 20, 20, 10, 10, 30, 0},  // hangs over the top right: cut
      {-5, -5, 10, 10, 5, 5, 0, 25},    // hangs over the bottom left: cut
  };
  for (const Case& c : cases) {
    const engine::Image block = engine::CopyScreenRect(capture, c.x, c.y, c.w, c.h);
    ASSERT_EQ(block.channels, 3);
    ASSERT_EQ(block.width, c.expectW);
    ASSERT_EQ(block.height, c.expectH);
    EXPECT_EQ(block.Pixel(0, 0)[0], c.firstX);
    EXPECT_EQ(block.Pixel(0, 0)[1], c.firstTopRow);
    EXPECT_EQ(block.Pixel(block.width - 1, block.height - 1)[1], c.firstTopRow + c.expectH - 1);
  }
  EXPECT_TRUE(engine::CopyScreenRect(capture, 50, 0, 10, 10).Empty());
  EXPECT_TRUE(engine::CopyScreenRect(capture, 0, 0, 0, 10).Empty());
}

TEST(ScreenCapture, WritesPngOrJpegByTheFileName) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "brondel_capture_test";
  std::filesystem::create_directories(dir);
  const engine::Image picture = Numbered(32, 16, 3);
  for (const char* name : {"shot.png", "share.jpg", "SHARE.JPEG"}) {
    const std::string file = (dir / name).string();
    ASSERT_TRUE(engine::WriteImageFile(picture, file)) << name;
    std::ifstream in(file, std::ios::binary);
    unsigned char magic[2] = {};
    in.read(reinterpret_cast<char*>(magic), 2);
    // JPEG data begins with the bytes FF D8, so the content is tested and not just the name.
    const bool jpeg = magic[0] == 0xFF && magic[1] == 0xD8;
    EXPECT_EQ(jpeg, std::string(name) != "shot.png") << name;
    auto decoded = engine::ImageCodec::DecodeFile(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 32);
    EXPECT_EQ(decoded->height, 16);
  }
  EXPECT_FALSE(engine::WriteImageFile(picture, (dir / "missing" / "dir" / "x.png").string()));
  std::filesystem::remove_all(dir);
}

TEST(ScreenCapture, NullRendererHasNoPictureToGive) {
  engine::NullRenderer renderer;
  EXPECT_EQ(engine::Renderer::Current(), &renderer);
  // Starts with a size so that Empty() afterwards proves the failed capture cleared it.
  engine::Image out(4, 4, 3);
  EXPECT_FALSE(renderer.Capture(out));
  EXPECT_TRUE(out.Empty());
  const auto file = std::filesystem::path(::testing::TempDir()) / "brondel_null_shot.png";
  EXPECT_FALSE(renderer.SaveScreenshot(file.string()));
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
