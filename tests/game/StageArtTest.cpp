// Painted stage pictures are made once per look and shared while shown: the same look gives the
// very same texture, and it holds what the painter paints.
#include <gtest/gtest.h>

#include "My/Scenes/StageSceneArt.h"

TEST(StageArt, EachLookIsPaintedOnceAndSharedWhileShown) {
  const stage_art::CourtColors& a = stage_art::ColorsFor(1);
  const stage_art::CourtColors& b = stage_art::ColorsFor(2);
  EXPECT_EQ(stage_art::CourtTexture(a), stage_art::CourtTexture(a));
  EXPECT_NE(stage_art::CourtTexture(a), stage_art::CourtTexture(b));
  EXPECT_EQ(stage_art::CourtTexture(a)->image().pixels, stage_art::PaintCourt(a)->image().pixels);

  EXPECT_EQ(stage_art::BallTexture(true), stage_art::BallTexture(true));
  EXPECT_NE(stage_art::BallTexture(true), stage_art::BallTexture(false));
  EXPECT_EQ(stage_art::BallTexture(false)->image().pixels, stage_art::PaintBall(false)->image().pixels);

  EXPECT_EQ(stage_art::BackboardTexture(a), stage_art::BackboardTexture(a));
  EXPECT_NE(stage_art::BackboardTexture(a), stage_art::BackboardTexture(b));

  // Signs differ by caption, colours and size.
  const glm::vec3 plate{0.2f, 0.3f, 0.4f}, ink{1.0f, 1.0f, 1.0f};
  const auto sign = stage_art::SignTexture("NEWS", plate, ink, 400, 104);
  EXPECT_EQ(sign, stage_art::SignTexture("NEWS", plate, ink, 400, 104));
  EXPECT_NE(sign, stage_art::SignTexture("TOVRIN", plate, ink, 400, 104));
  EXPECT_NE(sign, stage_art::SignTexture("NEWS", plate * 0.5f, ink, 400, 104));
  EXPECT_NE(sign, stage_art::SignTexture("NEWS", plate, ink, 400, 128));
  EXPECT_EQ(sign->image().pixels, stage_art::PaintSign("NEWS", plate, ink, 400, 104)->image().pixels);
}
