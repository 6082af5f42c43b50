/*
 * Builds small lists of textured quads, runs them through the batcher, and checks the batches and
 * vertices it leaves behind. Quads next to each other with equal texture and clip share a batch,
 * while the order of the list is kept even if that costs more batches. The batcher is also built
 * twice, since each build must start from nothing.
 */
#include "engine/render/UiBatcher.h"

#include <gtest/gtest.h>

namespace {

engine::UiQuad Quad(float x, engine::TexturePtr texture = nullptr, glm::vec4 clip = {0, 0, -1, -1},
                    float alpha = 1) {
  engine::UiQuad q;
  q.corners[0] = {x, 0};
  q.corners[1] = {x, 10};
  q.corners[2] = {x + 10, 10};
  q.corners[3] = {x + 10, 0};
  q.texture = std::move(texture);
  q.clip = clip;
  q.color.a = alpha;
  return q;
}

TEST(UiBatcher, NeighboursSharingTextureAndClipShareADrawAndOrderIsKept) {
  auto a = std::make_shared<engine::Texture>(engine::Image(2, 2, 4));
  auto b = std::make_shared<engine::Texture>(engine::Image(2, 2, 4));
  const glm::vec4 clip{5, 5, 100, 100};
  // Quad 5 has the texture of quads 2 and 3, but quad 4 lies between them, so it needs its own
  // batch. Eight quads of four vertices make 32.
  engine::UiDrawList list;
  list.quads = {Quad(0),    Quad(1),    Quad(2, a),       Quad(3, a),
                Quad(4, b), Quad(5, a), Quad(6, a, clip), Quad(7, a, clip)};
  engine::UiBatcher batcher;
  batcher.Build(list);
  ASSERT_EQ(batcher.batches().size(), 5u);
  const std::uint32_t expectedCounts[] = {2, 2, 1, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(batcher.batches()[i].quadCount, expectedCounts[i]) << i;
  EXPECT_EQ(batcher.batches()[2].texture, b);
  EXPECT_EQ(batcher.batches()[4].clip, clip);
  EXPECT_EQ(batcher.batches()[4].firstQuad, 6u);
  ASSERT_EQ(batcher.vertices().size(), 32u);
  EXPECT_EQ(batcher.vertices()[4 * 5].position, glm::vec2(5, 0)) << "vertices follow the list's order";
  EXPECT_EQ(batcher.vertices()[4 * 5 + 2].uv, glm::vec2(1, 1));
}

TEST(UiBatcher, InvisibleQuadsAreDroppedWithoutSplittingBatches) {
  engine::UiDrawList list;
  // The second quad has zero alpha and the third a clip of zero width. The two left are
  // neighbours, so vertex 4 belongs to Quad(3).
  list.quads = {Quad(0), Quad(1, nullptr, {0, 0, -1, -1}, 0.0f), Quad(2, nullptr, {0, 0, 0, 50}), Quad(3)};
  engine::UiBatcher batcher;
  batcher.Build(list);
  ASSERT_EQ(batcher.batches().size(), 1u);
  EXPECT_EQ(batcher.batches()[0].quadCount, 2u);
  EXPECT_EQ(batcher.vertices()[4].position, glm::vec2(3, 0));

  list.Clear();
  batcher.Build(list);
  EXPECT_TRUE(batcher.batches().empty());
  EXPECT_TRUE(batcher.vertices().empty());
}

}  // namespace
