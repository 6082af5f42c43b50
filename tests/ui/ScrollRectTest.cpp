#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

// A 400 x 400 view over a list hanging from its top edge, 1000 tall unless a test changes it.
class ScrollRectTest : public UiTest {
 protected:
  ScrollRectTest() {
    auto& canvas = MakeCanvas("Canvas");
    auto& viewObj = MakeImage(canvas, "View", {0, 0}, {400, 400}).gameObject();
    scroll = &viewObj.AddComponent<ScrollRect>();
    auto& contentObj = MakeRect(viewObj, "Content", {0, 0}, {400, 1000});
    content = contentObj.GetComponent<RectTransform>();
    content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1.0f};
    scroll->content = content;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    row = &MakeImage(contentObj, "Row", {0, -50}, {400, 100}).gameObject().AddComponent<Button>();
    row->gameObject().GetComponent<RectTransform>()->anchorMin = {0.5f, 1.0f};
    row->gameObject().GetComponent<RectTransform>()->anchorMax = {0.5f, 1.0f};
    row->onClick.AddListener([this] { ++rowClicks; });
    Frames(1);
  }
  // Drag upwards by `dy` in `steps` frames and let go.
  void Fling(float dy, int steps) {
    Down(At({0, -150}));
    for (int i = 1; i <= steps; ++i) MoveTo(At({0, -150 + dy * i / steps}));
    Up(At({0, -150 + dy}));
  }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* row = nullptr;
  int rowClicks = 0;
};

TEST_F(ScrollRectTest, ClampedDragStaysWithinTheContent) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  scroll->inertia = false;
  Fling(2000, 4);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600.0f);  // content height - view height
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
  EXPECT_EQ(rowClicks, 0);  // a drag that started on a row does not click it
  Fling(-150, 3);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 450.0f);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.25f);
  scroll->SetVerticalNormalizedPosition(1.0f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
  Frames(1);  // a tap meets the list where the player saw it
  // A tap on the row, without moving, still clicks it.
  Tap(At({0, 150}));
  EXPECT_EQ(rowClicks, 1);
}

TEST_F(ScrollRectTest, InertiaCarriesOnAfterReleaseOnlyWhenOn) {
  scroll->inertia = false;
  Fling(200, 4);
  const float stopped = content->anchoredPosition.y;
  Frames(5);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, stopped);

  scroll->SetVerticalNormalizedPosition(1.0f);
  scroll->inertia = true;
  Fling(200, 4);
  const float released = content->anchoredPosition.y;
  EXPECT_GT(scroll->velocity().y, 0.0f);
  Frames(3);
  EXPECT_GT(content->anchoredPosition.y, released);
  // Deceleration brings it to rest on its own; StopMovement does so at once.
  EXPECT_NE(FramesUntil([&] { return scroll->velocity().y == 0.0f; }), -1);
  scroll->SetVelocity({0, 500});
  scroll->StopMovement();
  const float here = content->anchoredPosition.y;
  Frames(2);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, here);
}

TEST_F(ScrollRectTest, ShortContentRestsAtTheTop) {
  content->sizeDelta.y = 200;
  content->anchoredPosition.y = 120;  // a layout put it lower than the view allows
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
  Fling(300, 3);
  Frames(10);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);

  // Elastic over-scrolls while held and springs back after.
  scroll->movementType = ScrollRect::MovementType::Elastic;
  Down(At({0, -150}));
  MoveTo(At({0, 0}));
  EXPECT_GT(content->anchoredPosition.y, 0.0f);
  EXPECT_LT(content->anchoredPosition.y, 150.0f);  // the rubber band gives less than the drag
  Up(At({0, 0}));
  Frames(60);
  EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 0.5f);
}

TEST_F(ScrollRectTest, RowsAreClippedToTheView) {
  Frames(1);
  const auto& quads = events.drawList().quads;
  ASSERT_EQ(quads.size(), 2u);  // view background and the row
  EXPECT_EQ(quads[1].clip, glm::vec4(540 - 200, 960 - 200, 400, 400));
  std::vector<glm::vec2> seen;
  scroll->onValueChanged.AddListener([&](glm::vec2 p) { seen.push_back(p); });
  scroll->inertia = false;
  Fling(300, 3);
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back().y, scroll->verticalNormalizedPosition());
}

TEST_F(ScrollRectTest, TheWheelScrollsTheListUnderThePointerAndStopsAtItsEnds) {
  scroll->scrollSensitivity = 50.0f;
  engine.input().Push({PointerAction::Move, At({0, 0}), -1});
  engine.input().PushScroll({0.0f, -3.0f});  // towards the player: down the list
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 150.0f);
  engine.input().PushScroll({0.0f, -100.0f});
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600.0f);
  engine.input().PushScroll({0.0f, 2.0f});
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 500.0f);
  engine.input().PushScroll({0.0f, 100.0f});
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
  // Away from the view the wheel moves nothing.
  engine.input().Push({PointerAction::Move, At({0, 400}), -1});
  engine.input().PushScroll({0.0f, -3.0f});
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
}
