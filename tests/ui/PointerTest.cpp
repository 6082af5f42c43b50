#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

class PointerTest : public UiTest {
 protected:
  Button& AddButton(GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size = {200, 100}) {
    // A button that writes its name into `clicks` when clicked.
    auto& b = MakeImage(parent, name, pos, size).gameObject().AddComponent<Button>();
    b.onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
};

TEST_F(PointerTest, TopMostTargetTakesTheClick) {
  auto& low = MakeCanvas("Low", 0);
  auto& high = MakeCanvas("High", 10);
  // Created first but on the higher canvas: it is above everything of the low canvas.
  AddButton(high, "HighButton", {0, 0});
  AddButton(low, "Under", {0, -300});
  AddButton(low, "Over", {0, -300});  // later sibling draws on top
  AddButton(low, "Behind", {0, 0});

  Tap(At({0, 0}));
  Tap(At({0, -300}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"HighButton", "Over"}));

  // With its raycaster off, the high canvas is passed through.
  high.GetComponent<GraphicRaycaster>()->SetEnabled(false);
  clicks.clear();
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Behind"});
  EXPECT_TRUE(events.IsPointerOverGameObject());
  Tap(At({400, 800}));
  EXPECT_FALSE(events.IsPointerOverGameObject());
}

TEST_F(PointerTest, CanvasGroupsGateThePointer) {
  auto& canvas = MakeCanvas("Canvas");
  AddButton(canvas, "Beneath", {0, 0});
  auto& dialog = MakeRect(canvas, "Dialog", {0, 0}, {600, 600});
  auto& group = dialog.AddComponent<CanvasGroup>();
  AddButton(dialog, "DialogButton", {0, 0});

  group.blocksRaycasts = false;  // a fading-out dialog: the pointer goes through
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Beneath"});

  group.blocksRaycasts = true;
  group.interactable = false;  // still catches the pointer, but nothing clicks
  clicks.clear();
  Tap(At({0, 0}));
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(events.IsPointerOverGameObject());
  // Neither can be pressed: the dialog's button is not interactable, and it covers "Beneath".
  EXPECT_EQ(events.ActiveButtonNames(), std::vector<std::string>{});

  group.interactable = true;
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"DialogButton"});
}

TEST_F(PointerTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  auto& canvas = MakeCanvas("Canvas");
  AddButton(canvas, "A", {0, 0});
  AddButton(canvas, "B", {0, 300});

  Down(At({0, 0}));
  Up(At({0, 300}));  // released over another button
  Down(At({400, 800}));
  Up(At({0, 0}));  // pressed on nothing
  EXPECT_TRUE(clicks.empty());

  // Sliding off and back before letting go still clicks.
  Down(At({0, 0}));
  MoveTo(At({400, 0}));
  MoveTo(At({0, 10}));
  Up(At({0, 10}));
  // Press and release inside one frame count too.
  engine.input().Push({PointerAction::Down, At({0, 300}), -1});
  engine.input().Push({PointerAction::Up, At({0, 300}), -1});
  Frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(PointerTest, InactiveAndDisabledButtonsAreInvisibleToThePointerAndTheDump) {
  auto& canvas = MakeCanvas("Canvas");
  auto& hidden = AddButton(canvas, "Hidden", {0, 0});
  auto& off = AddButton(canvas, "Off", {0, 300});
  AddButton(canvas, "Play", {0, -300});
  hidden.gameObject().SetActive(false);
  off.interactable = false;
  EXPECT_EQ(events.ActiveButtonNames(), std::vector<std::string>{"Play"});
  EXPECT_FALSE(events.LocateActiveUi("Hidden"));
  ASSERT_TRUE(events.LocateActiveUi("Play"));
  EXPECT_EQ(*events.LocateActiveUi("Play"), At({0, -300}));
  Tap(At({0, 0}));
  Tap(At({0, 300}));
  Tap(*events.LocateActiveUi("Play"));
  EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

TEST_F(PointerTest, TouchesAskByFinger) {
  auto& canvas = MakeCanvas("Canvas");
  AddButton(canvas, "A", {0, 0});
  engine.input().Push({PointerAction::Down, At({0, 0}), 3});
  engine.input().Push({PointerAction::Down, At({300, 700}), 4});
  Frames(1);
  EXPECT_TRUE(events.IsPointerOverGameObject(3));
  EXPECT_FALSE(events.IsPointerOverGameObject(4));
  EXPECT_FALSE(events.IsPointerOverGameObject(9));  // no such finger
  EXPECT_TRUE(clicks.empty());                      // touches do not route as the mouse
}

TEST_F(PointerTest, ATapMeetsTheLayoutThePlayerSawUnlessItsObjectsChangedSince) {
  auto& canvas = MakeCanvas("Canvas");
  Button& button = AddButton(canvas, "Shown", {0, 0});
  Frames(1);
  // Moved after the frame was drawn: a quick tap on the next frame goes where the button was seen.
  button.GetComponent<RectTransform>()->anchoredPosition = {0, -400};
  engine.input().Push({engine::PointerAction::Down, At({0, 0}), -1});
  engine.input().Push({engine::PointerAction::Up, At({0, 0}), -1});
  Frames(1);
  EXPECT_EQ(clicks, std::vector<std::string>{"Shown"});

  // Switched off or gone since the last picture: nothing clicks, nothing stale is touched.
  clicks.clear();
  Frames(1);
  button.gameObject().SetActive(false);
  Tap(At({0, -400}));
  button.gameObject().SetActive(true);
  Frames(1);
  engine::Destroy(button.gameObject());
  Frames(1);
  Tap(At({0, -400}));
  EXPECT_TRUE(clicks.empty());
}
