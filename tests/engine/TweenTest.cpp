/*
 * Checks the easing curves as plain functions and then tweens run by the engine at 30 frames per
 * second. Each tween writes through its setter to a local variable or a transform, so the tests
 * run a counted number of frames and read the result. Loops, ids, delays and early kills are
 * covered by what those values end as and by how many tweens remain.
 */
#include <cmath>

#include "EngineFixture.h"
#include "engine/tween/Ease.h"

using engine::Ease;
using engine::LoopType;

TEST(Ease, CurvesStartAtZeroAndReachOne) {
  for (Ease e :
       {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack, Ease::OutBounce}) {
    // The ends are compared exactly, because a tween has to land on its target value and not
    // merely near it.
    EXPECT_EQ(engine::EvaluateEase(e, 0.0), 0.0);
    EXPECT_EQ(engine::EvaluateEase(e, 1.0), 1.0);
  }
  // Ease-out-back overshoots before it settles; bounce never leaves 0..1.
  double peak = 0.0;
  for (double t = 0; t <= 1.0; t += 0.01) peak = std::max(peak, engine::EvaluateEase(Ease::OutBack, t));
  EXPECT_GT(peak, 1.05);
  for (double t = 0; t <= 1.0; t += 0.01) {
    EXPECT_GE(engine::EvaluateEase(Ease::OutBounce, t), 0.0);
    EXPECT_LE(engine::EvaluateEase(Ease::OutBounce, t), 1.0 + 1e-9);
  }
}

TEST_F(EngineTest, TweensReachTheirEndValues) {
  struct Case {
    Ease ease;
    int loops;
    LoopType type;
    float expectedEnd;
  };
  // A Yoyo loop reverses every other pass, so 2 loops end back at 0 and 3 end at 10, while Restart
  // ends at 10 whatever the count.
  const Case cases[] = {
      {Ease::Linear, 1, LoopType::Restart, 10.0f},    {Ease::OutBack, 1, LoopType::Restart, 10.0f},
      {Ease::OutBounce, 1, LoopType::Restart, 10.0f}, {Ease::Linear, 2, LoopType::Yoyo, 0.0f},
      {Ease::OutQuad, 3, LoopType::Yoyo, 10.0f},      {Ease::Linear, 3, LoopType::Restart, 10.0f},
  };
  for (const Case& c : cases) {
    float value = -1.0f;
    bool completed = false;
    engine.tweens()
        .Value(0.0f, 10.0f, 0.35, [&](float v) { value = v; })
        .SetEase(c.ease)
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { completed = true; });
    // Rounds up to whole frames and adds one spare: a single 0.35 s pass is 10.5 frames, so 12 are
    // run, and three passes are 31.5, so 33 are run.
    Frames(static_cast<int>(std::ceil(0.35 * c.loops * 30)) + 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(value, c.expectedEnd) << static_cast<int>(c.ease) << " loops " << c.loops;
  }
}

TEST_F(EngineTest, PingPongTurnsAtItsEnds) {
  float value = 0.0f, highest = 0.0f;
  engine.tweens()
      .Value(0.0f, 1.0f, 0.5, [&](float v) { value = v; })
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Yoyo);
  Frames(15);  // 0.5 s: at the top
  EXPECT_NEAR(value, 1.0f, 1e-4f);
  for (int i = 0; i < 15; ++i) {
    engine.StepFrame();
    highest = std::max(highest, value);
  }
  EXPECT_NEAR(value, 0.0f, 1e-4f);  // back at the bottom after another 0.5 s
  // Sampled on every frame of the way down, so a turn that ran past the top before reversing would
  // show here.
  EXPECT_LE(highest, 1.0f);
  EXPECT_EQ(engine.tweens().Count(), 1u);  // endless
}

TEST_F(EngineTest, TweensAreCancelledById) {
  int calls = 0;
  float a = 0, b = 0;
  engine.tweens().DelayedCall(0.1, [&] { ++calls; }).SetId(7);
  engine.tweens().Value(0, 1, 1.0, [&](float v) { a = v; }).SetId(7);
  engine.tweens().Value(0, 1, 0.1, [&](float v) { b = v; }).SetId(8);
  Frames(1);
  // Kill returns how many tweens it stopped: the delayed call and the value tween share id 7,
  // while id 8 runs on.
  EXPECT_EQ(engine.tweens().Kill(7), 2);
  EXPECT_FALSE(engine.tweens().IsTweening(7));
  Frames(10);
  EXPECT_EQ(calls, 0);
  // The killed tween keeps the value of its single frame; it neither jumps to its end nor goes
  // back.
  EXPECT_LT(a, 0.1f);
  EXPECT_EQ(b, 1.0f);
  // Killing with completion jumps to the end and runs the completion.
  bool done = false;
  float c = 0;
  engine.tweens().Value(0, 5, 2.0, [&](float v) { c = v; }).SetId(9).OnComplete([&] { done = true; });
  // No frame has run since the tween was made, so the final value and the completion come from
  // Kill itself.
  engine.tweens().Kill(9, true);
  EXPECT_TRUE(done);
  EXPECT_EQ(c, 5.0f);
}

TEST_F(EngineTest, TransformTweensMoveScaleAndRotate) {
  engine::GameObject& o = scene->CreateObject("o");
  engine.tweens().Move(o.transform(), {1, 2, 3}, 0.4).SetEase(Ease::Linear);
  engine.tweens().Scale(o.transform(), {2, 2, 2}, 0.4).SetDelay(0.2);
  engine.tweens().Rotate(o.transform(), {0, 90, 0}, 0.4);
  Frames(6);  // 0.2 s: half way; the scale has not started
  // The whole move takes 12 frames, so after 6 the y value is half of 2.
  EXPECT_NEAR(o.transform().position().y, 1.0f, 1e-4f);
  EXPECT_EQ(o.transform().localScale(), glm::vec3(1.0f));
  // 26 frames in total are about 0.87 s, past the delayed scale's end at 0.2 + 0.4 = 0.6 s.
  Frames(20);
  EXPECT_EQ(o.transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(o.transform().localScale(), glm::vec3(2.0f));
  EXPECT_NEAR(o.transform().eulerAngles().y, 90.0f, 1e-3f);
}
