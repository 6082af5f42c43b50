/*
 * Checks the path from layout to picture: the canvas scale turns anchors, pivots and sizes into
 * screen pixels, and a frame then turns the active images into an ordered list of quads. Corners
 * can be read on demand right after a change, while the draw list and located elements are read
 * after a frame has run. Expected positions are worked out by hand from the canvas units, with
 * screen y growing upwards.
 */
#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

// The 0.01 pixel tolerance absorbs float rounding in the scale; the label tells which case or
// corner failed.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

}  // namespace

// Reference 1080 x 1920 on the phone shapes the game meets, with each match setting, and an
// element pinned 20/10 units inside the top-right corner: its corners follow the scale exactly.
TEST_F(UiTest, ScalerAndAnchorsPlaceElementsInScreenPixels) {
  struct Case {
    int w, h;
    float match, scale;
  };
  // Match 0 takes the width ratio, 1 the height ratio, and 0.5 their geometric mean, not the
  // average. For 1080 x 2340 the ratios are 1 and 1.21875, and the square root of 1.21875 is
  // 1.10397; the average would be 1.109.
  const Case cases[] = {
      {1080, 1920, 0.0f, 1.0f},     {1080, 1920, 0.5f, 1.0f},     {1080, 1920, 1.0f, 1.0f},
      {1080, 2340, 0.0f, 1.0f},     {1080, 2340, 0.5f, 1.103970f}, {1080, 2340, 1.0f, 1.21875f},
      {1440, 1920, 0.0f, 1.333333f}, {1440, 1920, 0.5f, 1.154701f}, {1440, 1920, 1.0f, 1.0f},
  };
  auto& canvas = MakeCanvas("Canvas");
  auto& scaler = *canvas.GetComponent<CanvasScaler>();
  auto& corner = MakeRect(canvas, "Corner", {-20, -10}, {100, 50});
  auto& rt = *corner.GetComponent<RectTransform>();
  // With anchors and pivot all in the top-right corner, the position is simply the offset between
  // the two corners.
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
  // Stretched with a 30-unit margin: size follows the screen.
  auto& panel = MakeRect(canvas, "Panel", {0, 0}, {-60, -60});
  auto& prt = *panel.GetComponent<RectTransform>();
  // Between spread anchors the size is added to the anchored span, so -60 leaves 30 units free on
  // each side.
  prt.anchorMin = {0, 0};
  prt.anchorMax = {1, 1};

  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
    Screen::Set(c.w, c.h);
    scaler.matchWidthOrHeight = c.match;
    EXPECT_NEAR(CanvasScaler::ScaleWithScreenSize({1080, 1920}, c.match, c.w, c.h), c.scale, 1e-4f) << what;
    // The canvas must arrive at the same scale as the static formula after the screen and match
    // change, without a frame in between.
    const float s = canvas.GetComponent<Canvas>()->EffectiveScaleFactor();
    EXPECT_NEAR(s, c.scale, 1e-4f) << what;
    const auto corners = rt.GetWorldCorners();
    ExpectNear(corners[2], {c.w - 20 * s, c.h - 10 * s}, what + " top-right");
    // The far corner lies the offset plus the size away: 20 + 100 = 120 and 10 + 50 = 60 units.
    ExpectNear(corners[0], {c.w - 120 * s, c.h - 60 * s}, what + " bottom-left");
    const auto p = prt.GetWorldCorners();
    ExpectNear(p[0], {30 * s, 30 * s}, what + " panel bottom-left");
    ExpectNear(p[2], {c.w - 30 * s, c.h - 30 * s}, what + " panel top-right");
    // The size is in canvas units, so the screen is divided by the scale first. At 1080 x 2340
    // with match 1 the height is 2340 / 1.21875 - 60 = 1860.
    ExpectNear(prt.size(), glm::vec2(c.w, c.h) / s - 60.0f, what + " panel size");
  }
}

TEST_F(UiTest, PivotScaleAndNestingCompose) {
  auto& canvas = MakeCanvas("Canvas");
  auto& parent = MakeRect(canvas, "Parent", {100, 200}, {400, 300});
  parent.GetComponent<RectTransform>()->pivot = {0, 0};  // bottom-left at canvas (100, 200)
  auto& child = MakeRect(parent, "Child", {10, 20}, {50, 40});
  auto& crt = *child.GetComponent<RectTransform>();
  crt.anchorMin = crt.anchorMax = {1, 0};  // parent's bottom-right
  crt.pivot = {1, 0};
  // The parent's bottom-right is (500, 200), which puts the child's pivot at (510, 220) and its
  // left edge 50 units back, at 460.
  ExpectNear(crt.GetWorldCorners()[0], At({100 + 400 + 10 - 50, 200 + 20}), "child bottom-left");
  // Scaling the parent's Transform grows everything about the parent's pivot.
  parent.transform().SetLocalScale({2, 2, 1});
  // The child's pivot is (410, 20) from the parent's pivot; doubled, that is (820, 40), so the
  // corner lands on (920, 240).
  ExpectNear(crt.GetWorldCorners()[3], At({100 + 2 * (400 + 10), 200 + 2 * 20}), "scaled bottom-right");
  // The layout pass and the on-demand corners agree.
  Frames(1);
  ASSERT_TRUE(events.LocateActiveUi("Child"));
  const auto c = crt.GetWorldCorners();
  ExpectNear(*events.LocateActiveUi("Child"), (c[0] + c[2]) * 0.5f, "located centre");
}

TEST_F(UiTest, DrawListFollowsSortOrderHierarchyAndGroupAlpha) {
  // The upper canvas is created first, so creation order alone would give the wrong result.
  auto& top = MakeCanvas("Top", 5);
  auto& bottom = MakeCanvas("Bottom", 0);
  auto& a = MakeImage(top, "A", {0, 0}, {10, 10});
  auto& b = MakeImage(bottom, "B", {0, 0}, {10, 10});
  auto& group1 = MakeRect(bottom, "Group", {0, 0}, {100, 100});
  group1.AddComponent<CanvasGroup>().alpha = 0.5f;
  auto& inner = MakeRect(group1, "Inner", {0, 0}, {100, 100});
  inner.AddComponent<CanvasGroup>().alpha = 0.5f;
  auto& c = MakeImage(inner, "C", {0, 0}, {10, 10});
  c.color = {1, 0, 0, 0.8f};
  auto& hidden = MakeImage(bottom, "Hidden", {0, 0}, {10, 10});
  hidden.gameObject().SetActive(false);
  a.color = {0, 0, 1, 1};
  b.color = {0, 1, 0, 1};
  Frames(1);
  const auto& quads = events.drawList().quads;
  // Four images exist, but the inactive one yields no quad. The size is asserted because the
  // indexing below depends on it.
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].color, glm::vec4(0, 1, 0, 1));  // B: lower canvas first
  // The image's own alpha counts too: 0.8 * 0.5 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(quads[1].color.a, 0.8f * 0.25f);   // C: nested groups multiply
  EXPECT_EQ(quads[2].color, glm::vec4(0, 0, 1, 1));  // A: sorting order 5 on top
  EXPECT_LT(quads[0].clip.z, 0.0f);                  // nothing clips outside a mask
}

TEST_F(UiTest, MaskClipsChildrenAndDropsWhatLiesOutside) {
  auto& canvas = MakeCanvas("Canvas");
  auto& view = MakeRect(canvas, "View", {0, 0}, {200, 100});
  view.AddComponent<RectMask>();
  MakeImage(view, "Inside", {0, 40}, {50, 50});
  MakeImage(view, "Outside", {0, 400}, {50, 50});
  Frames(1);
  const auto& quads = events.drawList().quads;
  // The view spans y from -50 to 50. Inside spans 15 to 65 and stays, to be cut by its clip;
  // Outside starts at 375 and is dropped altogether.
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].clip, glm::vec4(540 - 100, 960 - 50, 200, 100));
  // The part of Inside above the view is not hit either.
  EXPECT_EQ(events.RaycastAt(At({0, 60})), nullptr);
  // Both points lie within Inside, but only y = 40 is below the view's top edge at 50.
  EXPECT_NE(events.RaycastAt(At({0, 40})), nullptr);
}
