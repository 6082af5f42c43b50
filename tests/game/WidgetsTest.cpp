/*
 * Checks the game's UI widgets and wall looks by building small scenes, feeding them pointer input
 * and frames, and reading back component state. A test hands Build a lambda that creates the
 * widget and stores its address in a local pointer, then hooks up callbacks, runs a frame so the
 * widget starts, and taps or drags it. Callbacks append to a local vector, so both the reported
 * values and the number of reports can be checked. Tests that loop over cases call Clear before
 * the next Build, because the same element names come back. Two plain tests examine only the
 * pixels of painted textures.
 */
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "My/Scenes/HoopWall.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/Objects/WallMatChanger.h"
#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "My/Script/UIParts/TabButton.h"
#include "My/Script/UIParts/TextLocalizer.h"
#include "My/Script/UiKit/Icons.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "My/Script/Util/Blinking.h"
#include "My/Script/Util/MultiImageButton.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"

namespace {

// The UI event system on a reference-sized screen (canvas units are pixels), and scenes built
// the way the game's builders build them: fields set before anything wakes.
class WidgetTest : public GameTest {
 protected:
  // The screen size is static state that outlives the fixture, so the destructor has to set a size
  // again for whatever test runs next.
  WidgetTest() : events(engine) { engine::Screen::Set(1080, 1920); }
  ~WidgetTest() override { engine::Screen::Set(540, 960); }

  // One canvas filled by `fill`; the scene is loaded (awake) but nothing has started yet.
  engine::GameObject& Build(std::function<void(engine::GameObject& canvas)> fill, bool withData = false) {
    // The counter gives each Build within one test its own scene name, so a loop over cases
    // registers a new scene each time and does not reuse an old one.
    const std::string name = "Widgets" + std::to_string(scenes_++);
    // The builder stays registered after Build returns, so it holds its own copies of fill and
    // withData. The locals that fill itself captures by reference are written during LoadScene,
    // which is why the callers can use their pointers straight after Build.
    engine.scenes().Register(name, [fill, withData](engine::Scene& s) {
      // Created ahead of the canvas, so the manager already exists when fill adds components that
      // depend on it.
      if (withData) s.CreateObject("DataManager").AddComponent<DataManager>();
      fill(ui::Canvas(s, "Canvas", 0));
    });
    engine::Scene* scene = engine.scenes().LoadScene(name);
    canvas_ = scene->FindInScene("Canvas");
    return *canvas_;
  }
  // Clears the screen for the next case of a table.
  void Clear() {
    // The frame after Destroy lets the old canvas go before another one with equally named
    // children is built; Tap looks elements up by name and could otherwise meet the old one.
    if (canvas_) engine::Destroy(*canvas_);
    canvas_ = nullptr;
    Frames(1);
  }

  // Each action gets a frame of its own, so a press and its release are not handled in the same
  // step. A tap therefore also advances game time by two frames.
  void Pointer(engine::PointerAction action, glm::vec2 p) {
    engine.input().Push({action, p, -1});
    engine.StepFrame();
  }
  void TapAt(glm::vec2 p) {
    Pointer(engine::PointerAction::Down, p);
    Pointer(engine::PointerAction::Up, p);
  }
  // A failed ASSERT leaves only this helper, not the calling test, so after a missing element the
  // test carries on with its remaining expectations.
  void Tap(const std::string& name) {
    std::optional<glm::vec2> p = events.LocateActiveUi(name);
    ASSERT_TRUE(p) << name;
    TapAt(*p);
  }
  // A point across an element's rectangle, 0 = left edge, 1 = right edge, at mid height.
  static glm::vec2 Across(const engine::GameObject& o, float fraction) {
    // Corners 0 and 2 are diagonal opposites, which is enough to interpolate x and average y. For
    // a rectangle from x = 420 to x = 660, fraction 0.1 gives 420 + 240 * 0.1 = 444.
    const auto c = o.GetComponent<engine::RectTransform>()->GetWorldCorners();
    return {c[0].x + (c[2].x - c[0].x) * fraction, (c[0].y + c[2].y) / 2.0f};
  }

  // Members are destroyed before the base class, so the event system goes away while the base
  // fixture's engine still exists.
  engine::EventSystem events;

 private:
  int scenes_ = 0;
  engine::GameObject* canvas_ = nullptr;
};

// Reads each marker's own active flag in segment order, so one comparison shows both that the
// right marker is on and that the others are off.
std::vector<bool> Markers(const SegmentController& seg) {
  std::vector<bool> out;
  for (const auto& f : seg.objFocuses) out.push_back(f->activeSelf());
  return out;
}

// ---- SegmentController ----

// The painted icons: square, clear at the corners, solid where the picture is, in colour (no
// tint needed), and each its own picture.
TEST(Icons, EachIsAColouredPictureOnClear) {
  const std::pair<const char*, engine::TexturePtr> icons[] = {
      {"ticket", ui::TicketIcon()}, {"gift", ui::GiftIcon()}, {"lock", ui::LockIcon()}, {"trophy", ui::TrophyIcon()}};
  std::vector<std::vector<std::uint8_t>> seen;
  for (const auto& [name, texture] : icons) {
    SCOPED_TRACE(name);
    ASSERT_NE(texture, nullptr);
    // The size and channel checks are ASSERTs because the pixel reads below index channel 3 and
    // the last row and column.
    const engine::Image& image = texture->image();
    ASSERT_EQ(image.channels, 4);
    ASSERT_EQ(image.width, image.height);
    EXPECT_EQ(image.Pixel(0, 0)[3], 0);
    EXPECT_EQ(image.Pixel(image.width - 1, image.height - 1)[3], 0);
    int solid = 0, coloured = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.Pixel(x, y);
        // Soft edges are left out: only pixels with alpha 250 or more count as part of the
        // picture.
        if (p[3] < 250) continue;
        ++solid;
        // The bytes are promoted to int before subtracting, so the difference can be negative
        // without wrapping. Red 200 and blue 40 differ by 160 and count as coloured; a grey pixel
        // differs by 0.
        if (std::abs(p[0] - p[2]) > 60) ++coloured;
      }
    // The picture must fill more than a fifth of the square. For a 100 by 100 icon that means more
    // than 2000 solid pixels, of which over a third must be coloured.
    EXPECT_GT(solid, image.width * image.height / 5);
    EXPECT_GT(coloured, solid / 3);
    // Comparing against the icons seen so far covers every pair once, byte for byte.
    for (const auto& other : seen) EXPECT_NE(other, image.pixels);
    seen.push_back(image.pixels);
  }
}

TEST_F(WidgetTest, SegmentChosenBeforeTheControlStartedShowsItsMarkerOnceItStarts) {
  // Filled in by the lambda while Build loads the scene, so it is null until Build returns.
  SegmentController* seg = nullptr;
  Build([&seg](engine::GameObject& c) {
    seg = &ui::Segments(c, "segType", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {900, 120}), {"A", "B", "C"});
    seg->objFocuses[0]->SetActive(true);  // the layout's own marker
  });
  // A dialog choosing its stored segment in its start step, before the control's own start.
  seg->SetSelectedItem(2);
  EXPECT_FALSE(seg->isStarted);
  // A choice made before the start leaves the markers alone: the layout's marker 0 is still
  // showing. The first frame runs the start step, which then draws the remembered index 2.
  EXPECT_EQ(Markers(*seg), (std::vector<bool>{true, false, false}));
  Frames(1);
  EXPECT_TRUE(seg->isStarted);
  EXPECT_EQ(seg->GetSelectedIndex(), 2);
  EXPECT_EQ(Markers(*seg), (std::vector<bool>{false, false, true}));
}

TEST_F(WidgetTest, SegmentClicksSelectAndReport) {
  for (bool noEventIfSelected : {true, false}) {
    SCOPED_TRACE(noEventIfSelected);
    SegmentController* seg = nullptr;
    Build([&](engine::GameObject& c) {
      seg = &ui::Segments(c, "seg", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {900, 120}), {"30s", "60s", "90s"},
                          noEventIfSelected);
    });
    // The callback keeps a reference to this vector. Clear at the end of the pass removes the
    // control while the vector is still in scope.
    std::vector<int> calls;
    seg->SetCallbackOnClickSegmentItem([&calls](int i) { calls.push_back(i); });
    Frames(1);
    EXPECT_EQ(seg->NumberOfSegments(), 3);
    // No segment is selected until one is clicked or set, and -1 stands for that state.
    EXPECT_EQ(seg->GetSelectedIndex(), -1);

    Tap("seg_1");
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_EQ(Markers(*seg), (std::vector<bool>{false, true, false}));
    Tap("seg_1");
    // With noEventIfSelected the second tap on segment 1 is silent and the list stays {1}; without
    // it the same tap reports again and gives {1, 1}.
    EXPECT_EQ(calls, noEventIfSelected ? std::vector<int>{1} : (std::vector<int>{1, 1}));

    seg->SetButtonInteractable(2, false);
    seg->SetButtonInteractable(7, false);  // no such segment: ignored
    // The tap still lands on segment 2, but its button is disabled, so the selection must remain
    // at 1.
    Tap("seg_2");
    EXPECT_EQ(seg->GetSelectedIndex(), 1);
    Tap("seg_0");
    EXPECT_EQ(calls.back(), 0);
    EXPECT_EQ(Markers(*seg), (std::vector<bool>{true, false, false}));
    Clear();
  }
}

// ---- SettingSlider ----

TEST_F(WidgetTest, SwitchShowsTheStoredValueSilentlyAndOneTapTogglesOnce) {
  struct Case {
    float stored;
    float tapAt;  // across the switch
  };
  // Both stored values are tapped near the left edge, in the middle and near the right edge. A
  // switch storing 0 and tapped at 0.9 is pressed on the side that means 1, and must still end at
  // 1 with a single report, not flip twice.
  const Case cases[] = {{0, 0.1f}, {0, 0.5f}, {0, 0.9f}, {1, 0.1f}, {1, 0.5f}, {1, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", tap at " + std::to_string(c.tapAt));
    SettingSlider* sw = nullptr;
    Build([&sw](engine::GameObject& canvas) {
      sw = &ui::Switch(canvas, "switchTuto", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {240, 100}));
    });
    std::vector<float> calls;
    sw->SetInitialValueAndCallback(c.stored, [&calls](float v) { calls.push_back(v); });
    Frames(2);
    // Applying the stored value must not look like a change by the player, whether it differs from
    // the slider's current value or equals it.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(sw->GetValue(), c.stored);

    TapAt(Across(sw->gameObject(), c.tapAt));
    const float toggled = c.stored < 0.5f ? 1.0f : 0.0f;
    EXPECT_EQ(sw->GetValue(), toggled);
    EXPECT_EQ(calls, std::vector<float>{toggled});

    TapAt(Across(sw->gameObject(), c.tapAt));
    EXPECT_EQ(sw->GetValue(), c.stored);
    // One more call for one more tap: a size of 2 rules out a double report that happens to end on
    // the right value.
    EXPECT_EQ(calls.size(), 2u);
    Clear();
  }
}

TEST_F(WidgetTest, DraggingASwitchAcrossIsNotUndoneByTheRelease) {
  SettingSlider* sw = nullptr;
  Build([&sw](engine::GameObject& c) {
    sw = &ui::Switch(c, "sw", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {240, 100}));
  });
  std::vector<float> calls;
  sw->SetInitialValueAndCallback(0.0f, [&calls](float v) { calls.push_back(v); });
  Frames(1);
  // The press starts near the off end and the moves carry it past the middle to the on end. The
  // release must keep the 1 reached by dragging and not treat the gesture as a tap, which would
  // toggle it back to 0; the whole drag reports once.
  Pointer(engine::PointerAction::Down, Across(sw->gameObject(), 0.05f));
  Pointer(engine::PointerAction::Move, Across(sw->gameObject(), 0.6f));
  Pointer(engine::PointerAction::Move, Across(sw->gameObject(), 0.95f));
  Pointer(engine::PointerAction::Up, Across(sw->gameObject(), 0.95f));
  EXPECT_EQ(sw->GetValue(), 1.0f);
  EXPECT_EQ(calls, std::vector<float>{1.0f});
  // The drag is over: the next plain tap flips again.
  TapAt(Across(sw->gameObject(), 0.95f));
  EXPECT_EQ(sw->GetValue(), 0.0f);
  EXPECT_EQ(calls, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(WidgetTest, VolumeSliderIconFollowsTheValueAndForcedValuesStaySilent) {
  SettingSlider* vol = nullptr;
  Build([&vol](engine::GameObject& c) {
    vol = &ui::VolumeSlider(c, "settingSliderSE", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {800, 100}));
  });
  std::vector<float> calls;
  // The slider already holds 0: nothing will notify, and the player's first drag must still count.
  vol->SetInitialValueAndCallback(0.0f, [&calls](float v) { calls.push_back(v); });
  Frames(1);
  EXPECT_EQ(vol->imageIcon->texture, vol->spriteIconOff);

  engine::GameObject& rail = vol->gameObject();
  Pointer(engine::PointerAction::Down, Across(rail, 0.1f));
  Pointer(engine::PointerAction::Move, Across(rail, 0.6f));
  Pointer(engine::PointerAction::Up, Across(rail, 0.6f));
  // A drag may report several times on its way, so only the last report is compared with the final
  // value.
  ASSERT_FALSE(calls.empty());
  EXPECT_NEAR(calls.back(), vol->GetValue(), 1e-6);
  EXPECT_GT(vol->GetValue(), 0.3f);
  EXPECT_EQ(vol->imageIcon->texture, vol->spriteIconOn);

  const std::size_t before = calls.size();
  // A forced value moves the slider and swaps the icon but leaves the call count alone. The
  // silence covers just this change: the direct SetValue that follows adds exactly one call.
  vol->SetValueForced(0.0f);
  EXPECT_EQ(vol->GetValue(), 0.0f);
  EXPECT_EQ(calls.size(), before);
  EXPECT_EQ(vol->imageIcon->texture, vol->spriteIconOff);
  vol->slider->SetValue(0.4f);  // the next change is a real one again
  EXPECT_EQ(calls.size(), before + 1);

  // A negative initial value only takes the callback.
  vol->SetInitialValueAndCallback(-1.0f, [&calls](float v) { calls.push_back(-v); });
  EXPECT_FLOAT_EQ(vol->GetValue(), 0.4f);
  vol->slider->SetValue(0.5f);  // swallowed as the "initial" notification
  vol->slider->SetValue(0.7f);
  EXPECT_FLOAT_EQ(calls.back(), -0.7f);
}

// ---- TabButton ----

TEST_F(WidgetTest, TabReportsItsIndexAndDrawsAsTheOwnerSays) {
  TabButton* tab = nullptr;
  Build([&tab](engine::GameObject& c) {
    tab = &ui::Tab(c, "TabCourse2", "Course 2", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {300, 120}), 2);
  });
  std::vector<int> calls;
  // The index registered here is the one reported, so the tap yields 3 even though the caption and
  // the builder's argument say 2.
  tab->SetCallbackOnClicked([&calls](int i) { calls.push_back(i); }, 3);
  Frames(1);
  Tap("TabCourse2");
  EXPECT_EQ(calls, std::vector<int>{3});
  EXPECT_FALSE(tab->objFocus->activeSelf());  // selection is the owner's call, not the tab's

  // Drawing switches the focus marker and the caption colour together, and both directions are
  // checked so that a deselected tab returns to its default colour.
  tab->DrawItem(true);
  EXPECT_TRUE(tab->objFocus->activeSelf());
  EXPECT_EQ(tab->textCaptions[0]->color, tab->colorSelectedColor);
  tab->DrawItem(false);
  EXPECT_FALSE(tab->objFocus->activeSelf());
  EXPECT_EQ(tab->textCaptions[0]->color, tab->colorDefault);
}

// ---- EffectText, EffectTextFixed ----

TEST_F(WidgetTest, PopUpReplaysTheLayoutTextWhenGivenNone) {
  EffectText* swish = nullptr;
  Build([&swish](engine::GameObject& c) {
    swish = &ui::PopupText(c, "textSwish", "SWISH!", 90, ui::Layout::At({0.5f, 0.5f}, {0, 0}, {600, 150}));
  });
  Frames(1);
  engine::AnimatedText& anim = *swish->animText;
  EXPECT_EQ(anim.text()->effectAlpha, 0.0f);  // hidden until a goal

  swish->PlayAnime("");
  EXPECT_EQ(anim.text()->text, "SWISH!");
  EXPECT_TRUE(anim.isPlaying());
  // Frames are a thirtieth of a second. A duration of 0.5 s would give 15 frames plus one to
  // spare, which lands just after the text has fully appeared.
  Frames(static_cast<int>(std::ceil(anim.duration * 30)) + 1);
  EXPECT_FLOAT_EQ(anim.text()->effectAlpha, 1.0f);
  // Running the whole length again from a point already inside the animation is certain to pass
  // its end, where the text has faded out.
  Frames(static_cast<int>(std::ceil(anim.totalLength() * 30)));
  EXPECT_TRUE(anim.isFinished());
  EXPECT_NEAR(anim.text()->effectAlpha, 0.0f, 1e-6);

  swish->PlayAnime("+300");
  EXPECT_EQ(anim.text()->text, "+300");
  EXPECT_TRUE(anim.isPlaying());
}

TEST_F(WidgetTest, TimerTextPopsWithoutBlinkingOutAndResets) {
  EffectTextFixed* timer = nullptr;
  Build([&timer](engine::GameObject& c) {
    timer =
        &ui::FixedEffectLabel(c, "textTimeLeft", "30", 80, ui::Layout::At({0.5f, 0.9f}, {0, 0}, {300, 120}));
    timer->animText->delay = 0.5;  // a delay in the layout must not hold back the warning
  });
  Frames(1);
  // Colour and outline are set before playing, and the checks below confirm that starting the
  // animation does not put the layout's values back.
  timer->ChangeColor(ui::colors::Red);
  timer->SetOutline(false);
  timer->PlayAnimeNoReset("3");
  engine::AnimatedText& anim = *timer->animText;
  EXPECT_EQ(anim.text()->text, "3");
  EXPECT_EQ(anim.text()->color, ui::colors::Red);
  EXPECT_FALSE(anim.text()->outline);
  // Twelve frames are 0.4 s, less than the 0.5 s layout delay, so finishing within them shows that
  // the delay was skipped. Alpha is read before each step, so a blink on the very first frame
  // would be caught as well.
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(anim.text()->effectAlpha, 1.0f) << "frame " << i;
    Frames(1);
  }
  EXPECT_TRUE(anim.isFinished());

  timer->PlayAnimeNoReset("3");
  // Two frames leave the pop unfinished, so the reset has something to undo. Scale must return to
  // 1 along with full alpha.
  Frames(2);
  timer->RestAnime();  // mid-pop: it settles where it rests, in view
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_FLOAT_EQ(anim.text()->effectAlpha, 1.0f) << "a counter at rest stays on screen";
  EXPECT_FLOAT_EQ(anim.transform().localScale().x, 1.0f);
  timer->ChangeText("2");
  EXPECT_EQ(anim.text()->text, "2");
}

// ---- MultiImageButton ----

TEST_F(WidgetTest, MultiImageButtonTintsEveryGraphicBeneathOnRealTime) {
  MultiImageButton* button = nullptr;
  Build([&button](engine::GameObject& c) {
    button = &ui::ImageButton(c, "OnClickShare", "Share", ui::Layout::At({0.5f, 0.5f}, {0, 0}, {500, 140}),
                              nullptr, ui::colors::Blue, ui::SpeakerIcon(true));
  });
  Frames(1);
  // Passing true includes inactive children. The order matters, since index 1 is used below as the
  // icon.
  const auto graphics = button->gameObject().GetComponentsInChildren<engine::Graphic>(true);
  ASSERT_EQ(graphics.size(), 3u);   // plate, icon, caption
  // The time scale is global and has to go back to 1 at the end of the test. The ASSERT comes
  // before this line, so an early exit cannot leave time stopped.
  engine::Time::SetTimeScale(0.0);  // a paused game's buttons still react
  button->interactable = false;
  Frames(1);
  EXPECT_NE(graphics[1]->stateTint, button->colors.disabledColor);  // fading, not jumped
  // Long enough for the whole fade plus a spare frame: a fade of 0.1 s would need 3 frames, so 4
  // are run.
  Frames(static_cast<int>(std::ceil(button->colors.fadeDuration * 30)) + 1);
  for (engine::Graphic* g : graphics)
    EXPECT_EQ(g->stateTint, button->colors.disabledColor) << g->gameObject().name();
  engine::Time::SetTimeScale(1.0);
}

// ---- Blinking ----

TEST_F(WidgetTest, BlinkSwingsOnGameTimeAndRestartsWhenEnabledAgain) {
  engine::GameObject* hint = nullptr;
  engine::GameObject* bare = nullptr;
  Build([&](engine::GameObject& c) {
    hint = &ui::Node(c, "TapHint", ui::Layout::Fill());
    // Swings alpha from 1 down to 0.2 in half a second, which is 15 frames each way.
    ui::Blink(*hint, 1.0f, 0.2f, 0.5f);
    bare = &ui::Node(c, "NoGroup", ui::Layout::Fill());
    bare->AddComponent<Blinking>();
  });
  Blinking& blink = *hint->GetComponent<Blinking>();
  engine::CanvasGroup& group = *hint->GetComponent<engine::CanvasGroup>();
  // A non-zero id means a swing is running. It is already set here, before any frame has been
  // stepped.
  EXPECT_NE(blink.animeID, 0u);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  Frames(16);  // 0.5 s: the far end
  // At an even rate a frame moves alpha by 0.8 / 15, about 0.053, so the 0.06 tolerance allows for
  // being one frame off the turning point.
  EXPECT_NEAR(group.alpha, 0.2f, 0.06f);
  Frames(15);  // and back
  EXPECT_NEAR(group.alpha, 1.0f, 0.06f);

  engine::Time::SetTimeScale(0.0);
  const float paused = group.alpha;
  Frames(10);
  EXPECT_FLOAT_EQ(group.alpha, paused);
  engine::Time::SetTimeScale(1.0);

  // Seven frames take the swing away from its start, so that the return to 1 on enabling can be
  // told apart from a value that merely stayed there.
  Frames(7);
  hint->SetActive(false);
  // Disabling ends the swing and clears the id but leaves alpha where it was. Enabling resets
  // alpha and starts a new swing at once, with no frame needed.
  EXPECT_EQ(blink.animeID, 0u);
  const float stopped = group.alpha;
  Frames(5);
  EXPECT_FLOAT_EQ(group.alpha, stopped);
  hint->SetActive(true);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_NE(blink.animeID, 0u);

  EXPECT_EQ(bare->GetComponent<Blinking>(), nullptr);  // nothing to fade: it took itself off
}

// ---- TextLocalizer ----

TEST_F(WidgetTest, LocalizerPicksTextSizeAndFontForTheDeviceLanguage) {
  struct Case {
    const char* what;
    bool japanese;
    const char* en;
    const char* jp;
    // A size of 0 means the label keeps the 44 it was built with; other sizes replace it.
    int sizeEn, sizeJp;
    const char* wantText;
    int wantSize;
    const char* wantFont;
  };
  // In the texts, the byte sequence E2 97 86 is a line mark that comes out as a newline. Two in a
  // row, as in the first Japanese case, give two newlines.
  const Case cases[] = {
      {"english, line marks", false, "Best\xE2\x97\x86Score", "\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88", 30, 20,
       "Best\nScore", 30, "DejaVu Sans"},
      {"english, empty text", false, "", "\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88", 0, 20, "", 44,
       "DejaVu Sans"},
      {"japanese", true, "Best", "\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88\xE2\x97\x86\xE2\x97\x86!", 30, 26,
       "\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88\n\n!", 26, "IPAGothic"},
      {"japanese, layout size", true, "Best", "\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88", 30, 0,
       "\xE3\x83\x99\xE3\x82\xB9\xE3\x83\x88", 44, "IPAGothic"},
      {"japanese, empty text keeps the layout", true, "Best", "", 30, 26, "Layout", 44, "IPAGothic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The language has to be set before Build, because the localizer does its work while the scene
    // loads: the checks below run without a single frame in between.
    platform->device.SetLanguage(c.japanese ? engine::SystemLanguage::Japanese
                                            : engine::SystemLanguage::English);
    engine::Text* text = nullptr;
    Build([&](engine::GameObject& canvas) {
      text = &ui::Label(canvas, "Caption", "Layout", 44, ui::Layout::At({0.5f, 0.5f}, {0, 0}, {600, 200}));
      auto& loc = text->gameObject().AddComponent<TextLocalizer>();
      loc.sEnglish = c.en;
      loc.sJapanese = c.jp;
      loc.fontSizeEn = c.sizeEn;
      loc.fontSizeJp = c.sizeJp;
      loc.fontEnglish = c.japanese ? "" : "DejaVu Sans";
      loc.fontJapanese = "IPAGothic";
    });
    EXPECT_EQ(text->text, c.wantText);
    EXPECT_EQ(text->fontSize, c.wantSize);
    EXPECT_EQ(text->font, c.wantFont);
    Clear();
  }
  // Without a text on its object it does nothing (and does not fail).
  Build([](engine::GameObject& canvas) {
    ui::Node(canvas, "Empty", ui::Layout::Fill()).AddComponent<TextLocalizer>();
  });
  Frames(1);
}

// ---- WallMatChanger ----

TEST_F(WidgetTest, WallTakesTheStoredLookAndKeepsItsOwnForAFlagItDoesNotHave) {
  const std::vector<engine::Material> looks = WallLookMaterials();
  ASSERT_EQ(looks.size(), static_cast<std::size_t>(WallLookCount));
  const glm::vec4 layoutColor{1.0f, 0.0f, 1.0f, 1.0f};
  // Flags 0 to 2 match the three looks, 3 is the first one past the end, and 99 and -1 are far
  // above and below the range.
  for (int flag : {0, 1, 2, 3, 99, -1}) {
    SCOPED_TRACE(flag);
    // Stored before Build creates the DataManager and the wall, so the flag is in place when they
    // come up.
    platform->prefs.SetInt(StoredKeys::WallMaterialFlag, flag);
    WallMatChanger* wall = nullptr;
    Build(
        [&](engine::GameObject& canvas) {
          wall = &BuildHoopWall(canvas.scene(), "HoopWall", {0, 3, 6}, {12, 8, 0.4f});
          // What the layout showed before the stored look was applied.
          engine::MeshRenderer& r = *wall->GetComponent<engine::MeshRenderer>();
          // Replaces the builder's material with one that has no texture and a distinctive colour,
          // so a wall that was left alone is easy to recognise.
          r.material = engine::Material{};
          r.material.color = layoutColor;
        },
        true);
    Frames(1);
    const engine::Material& shown = wall->GetComponent<engine::MeshRenderer>()->material;
    if (flag >= 0 && flag < WallLookCount) {
      EXPECT_EQ(shown.texture, looks[static_cast<std::size_t>(flag)].texture);
    } else {
      EXPECT_EQ(shown.texture, nullptr);
      EXPECT_EQ(shown.color, layoutColor);
    }
    // The settings dialog changed the choice: the title asks the wall again.
    DataManager::Instance()->SetAndSaveWallMaterialFlag(2);
    wall->ChangeMaterial();
    EXPECT_EQ(wall->GetComponent<engine::MeshRenderer>()->material.texture, looks[2].texture);
    Clear();
    // Clear removes only the canvas. The manager sits on an object of its own and is reached
    // through a single Instance, so it is removed here for the next pass to start with a new one.
    engine::Destroy(DataManager::Instance()->gameObject());
    Frames(1);
  }
}

TEST(WallLooks, ThePlayerCanTellThemApart) {
  struct Mean {
    float r = 0, g = 0, b = 0;
    // The weights add up to 1, so for channels between 0 and 1 the brightness stays in that range
    // too.
    float luma() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
  };
  std::vector<Mean> means;
  for (const engine::Material& m : WallLookMaterials()) {
    ASSERT_TRUE(m.texture);
    const engine::Image& img = m.texture->image();
    ASSERT_FALSE(img.Empty());
    Mean mean;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const std::uint8_t* p = img.Pixel(x, y);
        mean.r += p[0];
        mean.g += p[1];
        mean.b += p[2];
      }
    // Combines the byte range and the pixel count, so one division turns a channel's sum into a
    // mean from 0 to 1. An average byte of 51 becomes 0.2.
    const float n = 255.0f * img.width * img.height;
    means.push_back({mean.r / n, mean.g / n, mean.b / n});
  }
  ASSERT_EQ(means.size(), 3u);
  // The positions follow the order of WallLookMaterials, which is also the order the stored flag
  // indexes, so reordering the looks would break these checks and change what saved flags show.
  const Mean brick = means[0], concrete = means[1], wood = means[2];
  EXPECT_GT(brick.r, 1.8f * brick.g) << "brick reads red";
  EXPECT_LT(std::abs(concrete.r - concrete.b), 0.04f) << "concrete reads grey";
  EXPECT_GT(concrete.luma(), 0.45f);
  EXPECT_LT(wood.luma(), 0.3f) << "wood reads dark";
  EXPECT_GT(wood.r, 1.8f * wood.b) << "and brown";
  for (std::size_t i = 0; i < means.size(); ++i)
    for (std::size_t j = i + 1; j < means.size(); ++j) {
      // Sums the differences of the three channel means. Gaps of 0.1, 0.05 and 0.02 total 0.17 and
      // would be too close; starting j at i + 1 compares each pair once.
      const float d = std::abs(means[i].r - means[j].r) + std::abs(means[i].g - means[j].g) +
                      std::abs(means[i].b - means[j].b);
      EXPECT_GT(d, 0.2f) << i << " vs " << j;
    }
}

}  // namespace
