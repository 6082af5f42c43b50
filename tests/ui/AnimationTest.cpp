#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

class AnimatorTest : public UiTest {
 protected:
  AnimatorTest() {
    auto& canvas = MakeCanvas("Canvas");
    panel = &MakeRect(canvas, "Panel", {0, 0}, {100, 100});
    group = &panel->AddComponent<CanvasGroup>();
    animator = &panel->AddComponent<Animator>();
    // Idle: hidden. Show: fade in over 0.5 s, then rest in Shown. Hide: fade out.
    animator->AddState("Idol", {[](GameObject& o, double) { o.GetComponent<CanvasGroup>()->alpha = 0; }, 0.0, true});
    animator->AddState("Show", {[](GameObject& o, double t) { o.GetComponent<CanvasGroup>()->alpha = float(t / 0.5); }, 0.5, false});
    animator->AddState("Shown", {[](GameObject& o, double) { o.GetComponent<CanvasGroup>()->alpha = 1; }, 0.0, true});
    animator->AddState("Hide", {[](GameObject& o, double t) { o.GetComponent<CanvasGroup>()->alpha = float(1 - t / 0.5); }, 0.5, false});
    animator->AddTransition("Idol", "Show", "Show");
    animator->AddExitTransition("Show", "Shown");
    animator->AddTransition("", "Hide", "Hide");
  }
  GameObject* panel = nullptr;
  CanvasGroup* group = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggersMoveBetweenStatesAndClipsEndIntoTheNext) {
  EXPECT_EQ(animator->currentStateName(), "Idol");
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  animator->SetTrigger("Show");
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Show");
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);  // starts at its first pose this frame
  Frames(6);                            // 0.2 s at 30 fps
  EXPECT_NEAR(animator->normalizedTime(), 0.4, 1e-6);
  EXPECT_NEAR(group->alpha, 0.4f, 1e-5f);
  Frames(10);
  EXPECT_EQ(animator->currentStateName(), "Shown");
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  animator->SetTrigger("Show");  // no transition from Shown on Show: it waits, unused
  animator->SetTrigger("Hide");
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Hide");
  // Re-enabling goes back to idle, forgetting triggers that never fired.
  panel->SetActive(false);
  panel->SetActive(true);
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Idol");
}

TEST_F(AnimatorTest, UnscaledModeAnimatesWhilePaused) {
  Time::SetTimeScale(0.0);
  animator->Play("Show");
  Frames(6);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);  // game time stands still
  animator->updateMode = Animator::UpdateMode::UnscaledTime;
  Frames(6);
  EXPECT_NEAR(group->alpha, 0.4f, 1e-5f);
  // The dialog fades are real-time tweens on the same footing (from 0.4 to 0 in 0.2 s).
  animator->SetEnabled(false);
  FadeAlpha(*group, 0.0f, 0.2).SetUpdate(true).SetEase(Ease::Linear);
  Frames(3);
  EXPECT_NEAR(group->alpha, 0.2f, 1e-4f);
  Time::SetTimeScale(1.0);
}

class AnimatedTextTest : public UiTest {
 protected:
  AnimatedTextTest() {
    auto& canvas = MakeCanvas("Canvas");
    auto& o = MakeRect(canvas, "Swish", {0, 100}, {400, 100});
    text = &o.AddComponent<Text>();
    text->text = "SWISH!";
    anim = &o.AddComponent<AnimatedText>();
    anim->duration = 0.5;
    anim->onFinished = [this] { ++finished; };
  }
  float Scale() const { return text->transform().localScale().x; }
  Text* text = nullptr;
  AnimatedText* anim = nullptr;
  int finished = 0;
};

TEST_F(AnimatedTextTest, PlayPopsFromHiddenAndFinishesOnce) {
  anim->delay = 0.2;
  anim->Play();
  EXPECT_FLOAT_EQ(text->effectAlpha, 0.0f);
  Frames(5);  // still in the delay
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  float peak = 0.0f;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    peak = std::max(peak, Scale());
  }
  EXPECT_GT(peak, 1.05f);  // the pop overshoots
  EXPECT_TRUE(anim->isFinished());
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_FLOAT_EQ(text->effectAlpha, 1.0f);
  Frames(5);
  EXPECT_EQ(finished, 1);

  anim->Reset();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FALSE(anim->isFinished());
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  EXPECT_FLOAT_EQ(text->effectAlpha, 0.0f);
}

TEST_F(AnimatedTextTest, PlayWithoutResetStartsAtOnceFromTheShownLook) {
  anim->delay = 1.0;
  anim->Play();
  Frames(60);
  ASSERT_TRUE(anim->isFinished());
  anim->SetText("3");
  anim->PlayNoReset();  // the timer's last seconds: no delay, no blink to invisible
  EXPECT_FLOAT_EQ(text->effectAlpha, 1.0f);
  Frames(1);
  EXPECT_GT(Scale(), 0.0f);
  Frames(15);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(text->text, "3");
}

TEST_F(AnimatedTextTest, HoldThenFadeOutAndRise) {
  anim->holdTime = 0.5;
  anim->fadeOutDuration = 0.5;
  anim->rise = {0, 60};
  anim->Play();
  Frames(30);  // 1.0 s: appeared, held, now fading out
  EXPECT_FALSE(anim->isFinished());
  EXPECT_NEAR(text->effectAlpha, 1.0f, 1e-4f);
  Frames(8);
  EXPECT_LT(text->effectAlpha, 1.0f);
  EXPECT_GT(text->effectAlpha, 0.0f);
  Frames(10);
  EXPECT_TRUE(anim->isFinished());
  EXPECT_FLOAT_EQ(text->effectAlpha, 0.0f);
  EXPECT_FLOAT_EQ(text->GetComponent<RectTransform>()->anchoredPosition.y, 160.0f);
  // Played again from where the game left it, not from the risen spot.
  anim->Play();
  EXPECT_FLOAT_EQ(text->GetComponent<RectTransform>()->anchoredPosition.y, 100.0f);
}
