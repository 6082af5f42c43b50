// Generated pictures painted away from the caller: every reader sees the painter's picture, a
// picture left for its first use is painted only then, and once.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/render/Texture.h"

namespace {
engine::Image Checker(int size) {
  engine::Image image(size, size, 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.Pixel(x, y)[0] = static_cast<std::uint8_t>((x + y) % 2 * 255);
  return image;
}
}  // namespace

TEST(Texture, APictureFromElsewhereReadsAsThePainterPaintedIt) {
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "background" : "first use");
    std::atomic<int> painted{0};
    auto paint = [&painted] {
      ++painted;
      return Checker(8);
    };
    engine::TexturePtr texture =
        background ? engine::Texture::PaintInBackground(paint) : engine::Texture::PaintOnFirstUse(paint);
    if (!background) {
      EXPECT_FALSE(texture->ready());  // nothing painted before anyone looks
      EXPECT_EQ(painted, 0);
    }
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->image().pixels, Checker(8).pixels);
    EXPECT_TRUE(texture->ready());
    EXPECT_EQ(texture->version(), 0u);  // the first upload is the only one it needs
    EXPECT_EQ(painted, 1);

    // A picture set later replaces it, as for any texture.
    texture->SetImage(Checker(4));
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->version(), 1u);
  }
}

TEST(Texture, APictureReplacedBeforeItsFirstUseIsNeverPainted) {
  bool painted = false;
  engine::TexturePtr texture = engine::Texture::PaintOnFirstUse([&painted] {
    painted = true;
    return Checker(8);
  });
  texture->SetImage(Checker(2));
  EXPECT_TRUE(texture->ready());
  EXPECT_EQ(texture->width(), 2);
  EXPECT_FALSE(painted);
}
