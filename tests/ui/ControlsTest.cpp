#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

TEST_F(UiTest, ButtonTintFadesOnRealTimeEvenWhilePaused) {
  auto& canvas = MakeCanvas("Canvas");
  auto& image = MakeImage(canvas, "Button", {0, 0}, {200, 100});
  auto& button = image.gameObject().AddComponent<Button>();
  button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  button.colors.fadeDuration = 0.1;
  Time::SetTimeScale(0.0);
  Down(At({0, 0}));
  EXPECT_LT(image.stateTint.r, 1.0f);  // the fade has begun
  EXPECT_GT(image.stateTint.r, 0.5f);
  // Four frames are about 0.133 s, enough to complete the 0.1 s fade although scaled time is
  // frozen.
  Frames(4);  // > 0.1 s at 30 fps
  EXPECT_EQ(image.stateTint, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
  // The pointer is still held down here, so this also checks that the disabled look wins over the
  // pressed one.
  button.interactable = false;
  Frames(4);
  EXPECT_EQ(image.stateTint, button.colors.disabledColor);
  EXPECT_EQ(image.color, glm::vec4(1.0f));  // the layout's colour is never overwritten
}

class SliderTest : public UiTest {
 protected:
  SliderTest() {
    auto& canvas = MakeCanvas("Canvas");
    auto& image = MakeImage(canvas, "Slider", {0, 0}, {400, 40});
    slider = &image.gameObject().AddComponent<Slider>();
    // The fill has no size of its own: stretched over the slider, it gets its width from the
    // anchors, and the slider shows its value by moving anchorMax.x.
    auto& fill = MakeRect(image.gameObject(), "Fill", {0, 0}, {0, 0});
    fill.GetComponent<RectTransform>()->Stretch();
    slider->fillRect = fill.GetComponent<RectTransform>();
    slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> values;
};

TEST_F(SliderTest, NotifiesOnlyRealChangesByThePlayerOrTheSetter) {
  slider->SetValueWithoutNotify(0.7f);  // showing the stored volume
  slider->SetValue(0.7f);               // same value: nothing to tell
  EXPECT_TRUE(values.empty());
  // The silent setter must still move the fill, otherwise the bar would disagree with the value.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.7f);

  slider->SetValue(2.0f);  // clamped into range
  EXPECT_EQ(values, std::vector<float>{1.0f});

  // Press at a quarter, drag to the three-quarter mark.
  Down(At({-100, 0}));
  // The slider is 400 wide and centred, so its left edge is at -200: x = -100 gives 100 / 400 =
  // 0.25 and x = 100 gives 300 / 400 = 0.75.
  MoveTo(At({100, 5}));
  Up(At({100, 5}));
  // One value came from the setter, one from the press and one from the drag. The release at the
  // same spot adds none.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[1], 0.25f, 1e-4f);
  EXPECT_NEAR(values[2], 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, values[2]);
}

TEST_F(SliderTest, WholeNumbersSnap) {
  slider->minValue = 0;
  slider->maxValue = 4;
  slider->wholeNumbers = true;
  Down(At({-30, 0}));  // 0.425 of the way: 1.7 → 2
  Up(At({-30, 0}));
  EXPECT_EQ(values, std::vector<float>{2.0f});
  // The handle position follows the snapped value, 2 / 4, and not the raw 0.425 under the pointer.
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
}

class InputFieldTest : public UiTest {
 protected:
  InputFieldTest() {
    auto& canvas = MakeCanvas("Canvas");
    auto& image = MakeImage(canvas, "NameField", {0, 0}, {600, 100});
    field = &image.gameObject().AddComponent<InputField>();
    auto& label = MakeRect(image.gameObject(), "Label", {0, 0}, {600, 100});
    field->textComponent = &label.AddComponent<Text>();
    auto& hint = MakeRect(image.gameObject(), "Placeholder", {0, 0}, {600, 100});
    field->placeholder = &hint.AddComponent<Text>();
    field->characterLimit = 5;
    field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    MakeImage(canvas, "Elsewhere", {0, 500}, {200, 100});
    // The rectangle is stored only when input is switched on, so hookRect keeps the area of the
    // last focus after the edit ends.
    events.textInputHook = [this](bool on, const glm::vec4& rect) {
      hook.push_back(on);
      if (on) hookRect = rect;
    };
  }
  // Queued text reaches the field when a frame processes the input, hence the frame after each
  // push.
  void Type(const std::string& s) {
    engine.input().PushText(s);
    Frames(1);
  }
  InputField* field = nullptr;
  std::vector<std::string> ended;
  std::vector<bool> hook;
  glm::vec4 hookRect{0.0f};
};

TEST_F(InputFieldTest, TypingKeepsToTheLimitAndEnterEndsTheEdit) {
  Type("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  Tap(At({0, 0}));
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(hook, std::vector<bool>{true});
  // Position and size in screen pixels: the 600 x 100 field is centred on (540, 960), so it starts
  // at 540 - 300 = 240 and 960 - 50 = 910.
  EXPECT_EQ(hookRect, glm::vec4(240, 910, 600, 100));

  Type("あいう");
  // Three characters are held and two places are left, so the first two are taken and the rest
  // dropped; the input is not refused as a whole.
  Type("えおか");  // past the limit of five
  EXPECT_EQ(field->text(), "あいうえお");
  engine.input().PushBackspace();
  Frames(1);
  // One backspace removes a whole character, which here is three bytes of UTF-8.
  EXPECT_EQ(field->text(), "あいうえ");
  // Four units are held, and 4 + 2 = 6 exceeds five. The emoji is refused whole, not cut in half.
  Type("\xF0\x9F\x8F\x80");  // an emoji counts two units: it no longer fits
  EXPECT_EQ(field->text(), "あいうえ");

  // The IME's composition shows in place but is not text until committed.
  engine.input().PushComposition("か");
  Frames(1);
  EXPECT_EQ(field->textComponent->text, "あいうえか");
  EXPECT_EQ(field->text(), "あいうえ");
  EXPECT_FALSE(field->placeholder->gameObject().activeSelf());
  // Clearing the composition, committing the text and pressing Enter all fall in one frame. The
  // committed character must be in the text before Enter reports it.
  engine.input().PushComposition("");
  engine.input().PushText("家");
  engine.input().PushEnter();
  Frames(1);
  EXPECT_EQ(ended, std::vector<std::string>{"あいうえ家"});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(hook, (std::vector<bool>{true, false}));
}

// While the field has focus a caret blinks after the text, showing at once again whenever the
// player types; it goes with the focus.
TEST_F(InputFieldTest, ACaretBlinksAfterTheTextWhileEditing) {
  auto& bar = MakeImage(field->gameObject(), "Caret", {0, 0}, {4, 60});
  bar.raycastTarget = false;
  bar.gameObject().SetActive(false);
  field->caret = &bar;
  auto* rect = bar.GetComponent<RectTransform>();
  Frames(2);
  EXPECT_FALSE(bar.gameObject().activeSelf());
  Tap(At({0, 0}));
  Frames(1);
  ASSERT_TRUE(bar.gameObject().activeSelf());
  const float empty = rect->anchoredPosition.x;
  EXPECT_NEAR(empty, -300.0f + 4.0f, 1.0f);  // the text starts at the left: so does the caret
  // It blinks: off for a while, then on again, each about half a second.
  const double start = Time::unscaledTime();
  ASSERT_GT(FramesUntil([&] { return !bar.gameObject().activeSelf(); }), 0);
  EXPECT_NEAR(Time::unscaledTime() - start, InputField::CaretBlinkSeconds, 0.1);
  ASSERT_GT(FramesUntil([&] { return bar.gameObject().activeSelf(); }), 0);
  ASSERT_GT(FramesUntil([&] { return !bar.gameObject().activeSelf(); }), 0);
  Type("Bo");
  Frames(1);
  EXPECT_TRUE(bar.gameObject().activeSelf());  // typing shows it at once
  const float two = rect->anchoredPosition.x;
  EXPECT_GT(two, empty + 20.0f);
  Type("b");
  Frames(1);
  EXPECT_GT(rect->anchoredPosition.x, two + 5.0f);  // after the text as it grows
  engine.input().PushEnter();
  Frames(1);
  EXPECT_FALSE(bar.gameObject().activeSelf());
  Frames(30);
  EXPECT_FALSE(bar.gameObject().activeSelf());
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditWithTheText) {
  EXPECT_TRUE(field->placeholder->gameObject().activeSelf());
  Tap(At({0, 0}));
  Type("Bob");
  // Typing alone does not report an end of edit; losing the focus does.
  EXPECT_TRUE(ended.empty());
  Tap(At({0, 500}));
  EXPECT_EQ(ended, std::vector<std::string>{"Bob"});
  EXPECT_FALSE(field->isFocused());
  Type("x");  // no longer typing into it
  EXPECT_EQ(field->text(), "Bob");
}

TEST_F(InputFieldTest, FocusSelectsTheWholeTextThatTypingReplacesAndBackspaceDeletes) {
  auto& mark = MakeImage(field->gameObject(), "Selection", {0, 0}, {600, 100});
  // The highlight lies over the field, so it must not become the pointer's target itself.
  mark.raycastTarget = false;
  field->selectionHighlight = &mark;
  field->SetText("Bob");
  Tap(At({0, 0}));
  EXPECT_TRUE(field->isAllSelected());
  EXPECT_TRUE(mark.gameObject().activeSelf());
  Type("Al");
  EXPECT_EQ(field->text(), "Al");
  EXPECT_FALSE(mark.gameObject().activeSelf());
  Type("i");  // the selection is gone: typing appends again
  EXPECT_EQ(field->text(), "Ali");
  engine.input().PushEnter();
  Frames(1);

  // Focusing again selects everything again, so a single backspace empties "Ali" instead of
  // leaving "Al".
  Tap(At({0, 0}));
  engine.input().PushBackspace();
  Frames(1);
  EXPECT_EQ(field->text(), "");
  engine.input().PushEnter();
  Frames(1);

  // Leaving a selected text untouched keeps it.
  field->SetText("Eve");
  Tap(At({0, 0}));
  engine.input().PushEnter();
  Frames(1);
  // Each Enter reports once, even for an empty or unchanged text, while the SetText calls add
  // nothing to the list.
  EXPECT_EQ(ended, (std::vector<std::string>{"Ali", "", "Eve"}));
}
