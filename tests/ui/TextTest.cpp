#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/PreparationBudget.h"
#include "engine/ui/ColorEmoji.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRasterizer.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

// Adds up the alpha bytes as a measure of ink, so the image must have four bytes per pixel with
// alpha last. The sum is not normalised: two opaque pixels and one at 128 give 638. A null texture
// counts as 0.
long Coverage(const TexturePtr& t) {
  long sum = 0;
  if (!t) return 0;
  const auto& px = t->image().pixels;
  for (std::size_t i = 3; i < px.size(); i += 4) sum += px[i];
  return sum;
}

}  // namespace

class TextTest : public UiTest {
 protected:
  TextTest() {
    canvas = &MakeCanvas("Canvas");
    // Centred on the 1080-pixel screen, the 1000-wide rect spans x 40 to 1040. The alignment test
    // relies on these numbers.
    text = &MakeRect(*canvas, "Label", {0, 0}, {1000, 200}).AddComponent<Text>();
    text->fontSize = 40;
  }
  // A copy would hold pointers to objects in the other fixture's scene.
  TextTest(const TextTest&) = delete;
  void Render(const std::string& s) {
    text->text = s;
    Frames(1);
  }
  GameObject* canvas = nullptr;
  Text* text = nullptr;
};

TEST_F(TextTest, OneFaceDrawsLatinAndJapaneseInTheSameWeightAndMixedTextRenders) {
  FontLibrary& fonts = events.fonts();
  ASSERT_TRUE(fonts.ok());
  const auto chain = fonts.Chain("", 40, false, 0);
  ASSERT_GE(chain.size(), 2u);
  // One face carries both scripts, so "コース1で15,000点" does not mix two designs and weights.
  EXPECT_TRUE(TTF_GlyphIsProvided32(chain[0], U'A'));
  EXPECT_TRUE(TTF_GlyphIsProvided32(chain[0], U'ス'));
  EXPECT_TRUE(TTF_GlyphIsProvided32(chain[0], U'点'));
  // Its bold is a face of its own, not the regular one thickened.
  bool synthesised = true;
  const std::string regular = fonts.Resolve("Noto Sans CJK JP", false);
  const std::string bold = fonts.Resolve("Noto Sans CJK JP", true, &synthesised);
  EXPECT_FALSE(regular.empty());
  EXPECT_NE(bold, regular);
  EXPECT_FALSE(synthesised);

  Render("Score");
  const glm::ivec2 latin = text->pixelSize();
  const long latinInk = Coverage(text->texture());
  Render("Score スコア");
  const glm::ivec2 mixed = text->pixelSize();
  EXPECT_GT(latin.x, 0);
  EXPECT_GT(mixed.x, latin.x + 3 * 30);  // three full-width kana, not missing glyphs
  EXPECT_GT(Coverage(text->texture()), latinInk);
  ASSERT_EQ(events.drawList().quads.size(), 1u);
  EXPECT_EQ(events.drawList().quads[0].texture, text->texture());
  // Japanese alone gets real glyphs: they differ from the box a missing glyph draws.
  Render("スコア");
  const auto kana = text->texture()->image().pixels;
  Render("\u0378\u0378\u0378");
  EXPECT_NE(text->texture()->image().pixels, kana);
}

// Player names carry emoji: they are drawn in their own colours on a picture over the fill,
// steered by the variation selector, and never as the box of a missing glyph.
TEST_F(TextTest, EmojiDrawInColourBesideTheText) {
  ASSERT_TRUE(events.fonts().emoji().ok());
  Render("Baller");
  const int plain = text->pixelSize().x;
  EXPECT_EQ(text->colorTexture(), nullptr);
  Render("\U0001F3C0Baller\U0001F3C0");  // basketballs
  ASSERT_NE(text->colorTexture(), nullptr);
  EXPECT_GT(text->pixelSize().x, plain + 2 * 40);  // each about an em wide
  ASSERT_EQ(events.drawList().quads.size(), 2u);
  EXPECT_EQ(events.drawList().quads[1].texture, text->colorTexture());
  // The ball is orange: red over blue, and opaque in its middle.
  const Image& picture = text->colorTexture()->image();
  long red = 0, blue = 0;
  int opaque = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      if (p[3] < 200) continue;
      ++opaque;
      red += p[0];
      blue += p[2];
    }
  EXPECT_GT(opaque, 40 * 20);
  EXPECT_GT(red, 2 * blue);
  // The fill holds the letters only: no box where the balls are.
  const auto& fill = text->texture()->image();
  long leftInk = 0;
  for (int y = 0; y < fill.height; ++y)
    for (int x = 0; x < 30 && x < fill.width; ++x) leftInk += fill.Pixel(x, y)[0];
  EXPECT_EQ(leftInk, 0);

  // A heart asks for its colour look with U+FE0F; the selector itself draws nothing.
  Render("\u2764\uFE0F");
  ASSERT_NE(text->colorTexture(), nullptr);
  EXPECT_TRUE(events.fonts().Draws(events.fonts().Chain("", 40, false, 0), 0xFE0F));
  EXPECT_FALSE(events.fonts().Draws(events.fonts().Chain("", 40, false, 0), 0x0378));
}

// A name too long for its column keeps its size and ends in "…" inside the rectangle; one that
// fits is drawn whole. Full-width and Latin names alike.
TEST_F(TextTest, ALongLineEndsInAnEllipsisAtItsFullSize) {
  text->GetComponent<RectTransform>()->sizeDelta.x = 300;
  text->wrap = false;
  text->ellipsis = true;
  struct Case {
    const char* text;
    bool cut;
  } cases[] = {{"Ann", false},
               {"WWWWWWWWWWWWWWWW", true},
               {"\uFF2D\uFF21\uFF38\uFF29\uFF2D\uFF35\uFF2D\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16", true},
               {"Player One and more", true}};
  for (const Case& c : cases) {
    Render(c.text);
    EXPECT_LE(text->pixelSize().x, 300) << c.text;
    EXPECT_EQ(text->renderedFontSize(), 40) << c.text;
    const std::string& shown = text->shownText();
    if (!c.cut) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    ASSERT_GE(shown.size(), 4u) << c.text;
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6") << c.text;
    const std::string start = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(std::string(c.text).rfind(start, 0), 0u) << c.text;  // a start of the name
    EXPECT_GT(start.size(), 3u) << c.text;                          // and not a sliver of it
    EXPECT_NE(start.back(), ' ') << c.text;                         // no space before the mark
  }
}

TEST_F(TextTest, WrapsAtTheRectWidthInBothLanguages) {
  text->GetComponent<RectTransform>()->sizeDelta.x = 300;
  Render("The quick brown fox jumps over the lazy dog");
  EXPECT_GE(text->lineCount(), 3);
  EXPECT_LE(text->pixelSize().x, 300);
  // There are no spaces to break at, so the wrapper has to break between characters.
  Render("日本語の文章は空白がなくても折り返されます。");
  EXPECT_GE(text->lineCount(), 3);
  EXPECT_LE(text->pixelSize().x, 300);
  // Both words are far narrower than 300, so the second line can come only from the newline.
  Render("one\ntwo");
  EXPECT_EQ(text->lineCount(), 2);
  text->wrap = false;
  Render("The quick brown fox jumps over the lazy dog");
  EXPECT_EQ(text->lineCount(), 1);
  EXPECT_GT(text->pixelSize().x, 300);
}

TEST_F(TextTest, RasterisesOnlyWhenTheLookChanges) {
  Render("+300");
  const int once = text->rasterCount();
  const int unzoomed = text->pixelSize().y;
  text->color = {1, 0, 0, 1};
  text->effectAlpha = 0.5f;
  text->GetComponent<RectTransform>()->anchoredPosition = {50, 50};
  text->transform().SetLocalScale({1.02f, 1.02f, 1});  // a pop's overshoot: the same picture
  Frames(3);
  EXPECT_EQ(text->rasterCount(), once);
  EXPECT_EQ(events.drawList().quads[0].color, glm::vec4(1, 0, 0, 0.5f));
  // Zoomed in, it is drawn at the size it shows (in quarter-octave steps), not magnified.
  text->transform().SetLocalScale({1.3f, 1.3f, 1});
  Frames(2);
  EXPECT_EQ(text->rasterCount(), once + 1);
  EXPECT_NEAR(text->pixelSize().y, unzoomed * std::sqrt(2.0f), 3);
  text->transform().SetLocalScale({1.35f, 1.35f, 1});
  Frames(2);
  EXPECT_EQ(text->rasterCount(), once + 1);
  text->transform().SetLocalScale({1.0f, 1.0f, 1});
  Frames(1);
  EXPECT_EQ(text->rasterCount(), once + 2);
  Render("+600");
  EXPECT_EQ(text->rasterCount(), once + 3);
  // On a bigger screen the canvas scales up and the text renders sharper, at the new size.
  const int before = text->pixelSize().y;
  Screen::Set(1620, 2880);
  Frames(1);
  EXPECT_EQ(text->rasterCount(), once + 4);
  EXPECT_NEAR(text->pixelSize().y, before * 1.5, 3);
}

TEST_F(TextTest, OutlineDrawsUnderTheFillWithPadding) {
  text->text = "COMBO x3";
  Frames(1);
  const glm::ivec2 plain = text->pixelSize();
  text->outline = true;
  text->outlineWidth = 3;
  text->outlineColor = {0, 0, 0, 1};
  Frames(1);
  ASSERT_TRUE(text->outlineTexture());
  // An outline of 3 pads both sides of each axis: 3 + 3 = 6 pixels.
  EXPECT_EQ(text->pixelSize(), plain + glm::ivec2(6));
  EXPECT_GT(Coverage(text->outlineTexture()), Coverage(text->texture()));
  const auto& quads = events.drawList().quads;
  ASSERT_EQ(quads.size(), 2u);
  // The outline comes first in the list so that the fill is painted over it.
  EXPECT_EQ(quads[0].texture, text->outlineTexture());
  EXPECT_EQ(quads[1].texture, text->texture());
  // Sharing a corner keeps the layers aligned, which requires the fill to carry the same padding
  // as the outline.
  EXPECT_EQ(quads[0].corners[0], quads[1].corners[0]);
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsRect) {
  text->alignment = TextAnchor::MiddleCenter;
  Render("READY");
  const auto& q = events.drawList().quads.at(0);
  const glm::vec2 centre = (q.corners[0] + q.corners[2]) * 0.5f;
  EXPECT_NEAR(centre.x, 540.0f, 1.0f);
  EXPECT_NEAR(centre.y, 960.0f, 1.0f);
  text->alignment = TextAnchor::LowerRight;
  Frames(1);
  // Fetched again because the frame refills the draw list, and q may no longer refer to a live
  // quad.
  const auto& r = events.drawList().quads.at(0);
  EXPECT_NEAR(r.corners[2].x, 540.0f + 500.0f, 1.0f);
  // The lower edge is 960 - 100 = 860, so y grows upwards in these coordinates.
  EXPECT_NEAR(r.corners[0].y, 960.0f - 100.0f, 1.0f);
}

TEST_F(TextTest, BestFitShrinksUntilTheTextFits) {
  auto& rt = *text->GetComponent<RectTransform>();
  // At size 80 the sentence cannot fit into 300 by 60, which forces the search down towards the
  // minimum.
  rt.sizeDelta = {300, 60};
  text->fontSize = 80;
  text->bestFit = true;
  text->bestFitMinSize = 10;
  Render("Thank you for playing");
  EXPECT_LT(text->renderedFontSize(), 80);
  EXPECT_GE(text->renderedFontSize(), 10);
  EXPECT_LE(text->pixelSize().y, 60);
  EXPECT_LE(text->pixelSize().x, 300);
}

// Faces are shared across sizes and outlines: whatever was drawn before, a style renders exactly
// as it does in a library that has drawn nothing else.
TEST(TextRasterizerTest, AStyleRendersTheSameWhateverWasDrawnBefore) {
  struct Case {
    const char* text;
    int pixelSize;
    bool bold;
    int outlinePx;
  };
  // Neighbouring cases differ in size, weight or outline, so a setting left on a shared face would
  // show in the next case.
  const Case cases[] = {
      {"Score 1,250", 40, false, 0}, {"COMBO x3", 64, true, 3},    {"スコア 300", 24, false, 0},
      {"TIME UP", 40, false, 2},     {"Score 1,250", 18, true, 0},
  };
  FontLibrary shared;
  ASSERT_TRUE(shared.ok());
  TextRasterizer sharedRasterizer(shared);
  // In the second round even the first case follows bold and outlined drawing.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pixelSize));
      TextStyle style;
      style.pixelSize = c.pixelSize;
      style.bold = c.bold;
      style.outlinePx = c.outlinePx;
      FontLibrary fresh;
      const TextRaster expected = TextRasterizer(fresh).Render(c.text, style);
      const TextRaster got = sharedRasterizer.Render(c.text, style);
      // Without this, two empty rasters would compare equal and prove nothing.
      ASSERT_GT(expected.fill.width, 0);
      EXPECT_EQ(got.fill.width, expected.fill.width);
      EXPECT_EQ(got.fill.height, expected.fill.height);
      EXPECT_EQ(got.fill.pixels, expected.fill.pixels);
      EXPECT_EQ(got.outline.pixels, expected.outline.pixels);
      // Measure leaves out the padding: a fill 206 wide with padding 3 must measure 200.
      EXPECT_EQ(sharedRasterizer.Measure(c.text, style).width, expected.fill.width - 2 * expected.padding);
    }
  }
}

TEST_F(TextTest, AHeldSceneHasItsTextsWrittenBeforeItShows) {
  Text* next = nullptr;
  engine.scenes().Register("Next", [&](Scene& s) {
    // MakeCanvas and MakeRect create objects in the fixture's current scene, so it is switched to
    // the one being loaded and restored at the end.
    Scene* running = std::exchange(scene, &s);
    GameObject& c = MakeCanvas("Next Canvas");
    next = &MakeRect(c, "Title", {0, 0}, {1000, 200}).AddComponent<Text>();
    next->text = "BRONDEL";
    next->fontSize = 80;
    scene = running;
  });
  auto load = engine.scenes().LoadSceneAsync("Next");
  load->allowSceneActivation = false;
  Frames(12);  // a fade-out
  ASSERT_NE(next, nullptr);
  // The count is already 1 while activation is held, so the writing did not wait for the scene to
  // show.
  EXPECT_EQ(next->rasterCount(), 1);
  EXPECT_GT(next->pixelSize().x, 0);
  const auto quads = events.drawList().quads.size();
  Frames(1);
  EXPECT_EQ(events.drawList().quads.size(), quads);  // nothing of it on screen meanwhile

  load->allowSceneActivation = true;
  Frames(2);
  EXPECT_EQ(next->rasterCount(), 1);  // its first shown frames write nothing again
  EXPECT_GT(events.drawList().quads.size(), quads);
}

TEST_F(TextTest, AHeldScenesTextsShareTheFramesPreparationBudgetAndItsActivationWaitsForThem) {
  // Every reading of the clock is a millisecond later: each text costs one, two fit a frame.
  std::int64_t fakeNanos = 0;
  engine.preparation() = PreparationBudget(std::chrono::milliseconds(2), [&] {
    fakeNanos += 1'000'000;
    return std::chrono::nanoseconds(fakeNanos);
  });
  std::vector<Text*> texts;
  engine.scenes().Register("Next", [&](Scene& s) {
    Scene* running = std::exchange(scene, &s);
    GameObject& c = MakeCanvas("Next Canvas");
    for (int i = 0; i < 5; ++i) {
      Text& t = MakeRect(c, "Line" + std::to_string(i), {0, 100.0f * i}, {600, 80}).AddComponent<Text>();
      t.text = "LINE " + std::to_string(i);
      texts.push_back(&t);
    }
    scene = running;
  });
  auto load = engine.scenes().LoadSceneAsync("Next");  // allowed from the start
  const auto written = [&] {
    return std::count_if(texts.begin(), texts.end(), [](const Text* t) { return t->rasterCount() > 0; });
  };
  Frames(1);  // built at the end of this frame
  ASSERT_EQ(texts.size(), 5u);
  // Two texts fit each frame, so the five take three frames: 2, 4, then 5.
  const long expected[] = {2, 4};
  for (long count : expected) {
    Frames(1);
    EXPECT_EQ(written(), count);
    // Activation was allowed from the start, so only the unwritten texts can be holding it back.
    EXPECT_FALSE(load->isDone()) << "shown with texts still to write";
  }
  Frames(1);
  EXPECT_EQ(written(), 5);
  EXPECT_TRUE(load->isDone());
}

TEST(PreparationBudgetTest, WithoutALimitNothingIsTimedAndAFramesFirstPieceIsStillKnown) {
  int readings = 0;
  const auto clock = [&] {
    ++readings;
    return std::chrono::nanoseconds(readings * 1'000'000);
  };
  struct Case {
    const char* what;
    PreparationBudget::Nanos perFrame;
    int readingsPerPiece;
  };
  const Case cases[] = {{"limited", std::chrono::milliseconds(2), 2}, {"unlimited", PreparationBudget::Unlimited, 0}};
  for (const Case& c : cases) {
    readings = 0;
    PreparationBudget budget(c.perFrame, clock);
    budget.NewFrame();
    EXPECT_TRUE(budget.untouched()) << c.what;
    int ran = 0;
    budget.Spend([&] { ++ran; });
    budget.Spend([&] { ++ran; });
    EXPECT_EQ(ran, 2) << c.what;
    EXPECT_FALSE(budget.untouched()) << c.what;
    EXPECT_EQ(readings, 2 * c.readingsPerPiece) << c.what;
    EXPECT_EQ(budget.Left(), !budget.limited()) << c.what << ": two milliseconds are spent";
    budget.NewFrame();
    EXPECT_TRUE(budget.untouched() && budget.Left()) << c.what;
  }
}

// fontconfig read on a worker while the window opens: the library made next takes it over.
TEST(FontLibraryConfig, ALibraryMadeAfterTheBackgroundLoadFindsItsFaces) {
  FontLibrary::StartLoadingConfig();
  FontLibrary fonts;
  EXPECT_TRUE(fonts.ok());
  EXPECT_FALSE(fonts.Resolve("Noto Sans CJK JP", false).empty());
  EXPECT_GE(fonts.Chain("", 24, false, 0).size(), 2u);
}
