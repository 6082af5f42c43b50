/*
 * Checks frame counting, fixed steps, coroutines and tweens against the manual clock, where a
 * number of frames is an exact span of time. Components count steps or note when a wait ends, and
 * the tests compare that with the frames they ran. Time scale affects only game time, so waits and
 * tweens come in pairs, one on game time and one on real time. Coroutines also depend on their
 * owner: destroying or deactivating it ends them.
 */
#include "EngineFixture.h"

using engine::Time;

struct FixedCounter : engine::Component {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST_F(EngineTest, SixtyFramesAtThirtyAreExactlyTwoSeconds) {
  Frames(60);
  EXPECT_EQ(engine.timeState().frameCount, 60u);
  // A thirtieth of a second is not a whole number of nanoseconds. Adding a truncated 33,333,333
  // sixty times would give 1,999,999,980, so the remainder has to be carried.
  EXPECT_EQ(engine.timeState().gameNanos, 2'000'000'000);
  EXPECT_EQ(engine.timeState().realNanos, 2'000'000'000);
}

TEST_F(EngineTest, FixedStepsFollowGameTime) {
  auto& counter = scene->CreateObject("c").AddComponent<FixedCounter>();
  Frames(30);  // one second: 50 steps of 0.02 s
  EXPECT_EQ(counter.steps, 50);
  Time::SetTimeScale(0.5);
  Frames(30);
  // At half speed 30 frames are only 0.5 s of game time, which adds 25 steps to the first 50.
  EXPECT_EQ(counter.steps, 75);
}

// The time-scale table: what still moves while the game is paused.
struct Sequences : engine::Component {
  bool gameWaitDone = false, realWaitDone = false;
  engine::Task GameWait() {
    co_await engine::WaitForSeconds(0.5);
    gameWaitDone = true;
  }
  engine::Task RealWait() {
    co_await engine::WaitForSecondsRealtime(0.5);
    realWaitDone = true;
  }
};

TEST_F(EngineTest, TimeScaleZeroStopsGameTimeButNotRealTime) {
  auto& counter = scene->CreateObject("c").AddComponent<FixedCounter>();
  auto& seq = scene->CreateObject("s").AddComponent<Sequences>();
  float gameTweened = 0.0f, realTweened = 0.0f;
  bool gameDelayed = false, realDelayed = false;
  Frames(1);
  Time::SetTimeScale(0.0);
  const int stepsBefore = counter.steps;
  const double gameBefore = Time::time();
  seq.StartCoroutine(seq.GameWait());
  seq.StartCoroutine(seq.RealWait());
  engine.tweens().Value(0, 1, 0.5, [&](float v) { gameTweened = v; });
  // SetUpdate(true) puts a tween on real time, so it goes on while the time scale is zero.
  engine.tweens().Value(0, 1, 0.5, [&](float v) { realTweened = v; }).SetUpdate(true);
  engine.tweens().DelayedCall(0.5, [&] { gameDelayed = true; });
  engine.tweens().DelayedCall(0.5, [&] { realDelayed = true; }).SetUpdate(true);
  // One real second, twice the length of the waits and tweens above, so whatever follows real time
  // must have finished.
  Frames(30);

  EXPECT_EQ(Time::time(), gameBefore);
  EXPECT_EQ(counter.steps, stepsBefore);
  EXPECT_FALSE(seq.gameWaitDone);
  EXPECT_EQ(gameTweened, 0.0f);
  EXPECT_FALSE(gameDelayed);
  EXPECT_TRUE(seq.realWaitDone);
  EXPECT_EQ(realTweened, 1.0f);
  EXPECT_TRUE(realDelayed);

  Time::SetTimeScale(1.0);
  // 16 frames are about 0.53 s, just over the 0.5 s wait. The game-time wait runs its whole length
  // now, as the paused second counted for nothing.
  Frames(16);
  EXPECT_TRUE(seq.gameWaitDone);
  EXPECT_TRUE(gameDelayed);
}

struct Stopwatch : engine::Component {
  std::uint64_t resumedAt = 0;
  engine::Task Wait(double seconds) {
    co_await engine::WaitForSeconds(seconds);
    resumedAt = Time::frameCount();
  }
};

// Waits must end on the frame that reaches their time; a float sum of frame times ends a frame late.
TEST_F(EngineTest, WaitsEndOnTheFrameThatReachesThem) {
  struct Case {
    int fps;
    double seconds;
    std::uint64_t frames;
  };
  // Each frame count is seconds times fps, such as 0.3 * 30 = 9. Values like 0.3 and 0.4 have no
  // exact binary form, which is where a rounding error would cost a frame.
  for (const Case& c :
       {Case{60, 0.2, 12}, Case{30, 0.3, 9}, Case{30, 0.4, 12}, Case{60, 1.0, 60}, Case{50, 0.02, 1}}) {
    engine.FixFrameRate(c.fps);
    Frames(1);
    auto& w = scene->CreateObject("w").AddComponent<Stopwatch>();
    const std::uint64_t start = Time::frameCount();
    w.StartCoroutine(w.Wait(c.seconds));
    // Two spare frames let a late wait record its wrong frame. If it never resumed, resumedAt
    // would still be 0 and the unsigned difference would wrap to a huge number, which also fails.
    Frames(static_cast<int>(c.frames) + 2);
    EXPECT_EQ(w.resumedAt - start, c.frames) << c.seconds << " s at " << c.fps << " fps";
  }
}

struct Steps : engine::Component {
  std::vector<std::string> log;
  engine::Task Inner() {
    log.push_back("inner start");
    co_await engine::NextFrame{};
    log.push_back("inner end");
  }
  engine::Task Outer(int n) {
    log.push_back("outer " + std::to_string(n));
    co_await Inner();
    co_await engine::WaitUntil([this] { return ready; });
    log.push_back("ready");
    co_await engine::WaitForEndOfFrame{};
    log.push_back("end of frame");
  }
  bool ready = false;
};

TEST_F(EngineTest, CoroutinesRunToTheirFirstWaitAtOnceAndAwaitInnerSequences) {
  auto& s = scene->CreateObject("s").AddComponent<Steps>();
  s.StartCoroutine(s.Outer(1));
  EXPECT_EQ(s.log, (std::vector<std::string>{"outer 1", "inner start"}));
  Frames(1);
  EXPECT_EQ(s.log.back(), "inner end");
  // The predicate is still false, so the outer sequence stays parked however many frames pass.
  Frames(3);
  EXPECT_EQ(s.log.back(), "inner end");
  s.ready = true;
  Frames(1);
  // Both last entries come from a single frame: the predicate is seen true during it, and the
  // end-of-frame wait finishes before that frame is over.
  EXPECT_EQ(s.log,
            (std::vector<std::string>{"outer 1", "inner start", "inner end", "ready", "end of frame"}));
  EXPECT_EQ(engine.coroutines().Count(), 0u);
}

TEST_F(EngineTest, SequencesEndWithTheirOwnerOrItsDeactivation) {
  auto& a = scene->CreateObject("a").AddComponent<Sequences>();
  auto& b = scene->CreateObject("b").AddComponent<Sequences>();
  engine::Ref<engine::GameObject> aObject(a.gameObject());
  int tweenSteps = 0;
  bool delayed = false;
  a.StartCoroutine(a.GameWait());
  b.StartCoroutine(b.GameWait());
  // SetLink ties a tween to a component or an object, so the tween goes when its owner does.
  engine.tweens().Value(0, 1, 1.0, [&](float) { ++tweenSteps; }).SetLink(a);
  engine.tweens().DelayedCall(0.2, [&] { delayed = true; }).SetLink(a.gameObject());
  engine::Destroy(a.gameObject());
  b.gameObject().SetActive(false);
  EXPECT_EQ(engine.coroutines().Count(), 1u);  // b's ended at once, a's ends with the object
  Frames(30);
  EXPECT_FALSE(aObject);
  EXPECT_EQ(engine.coroutines().Count(), 0u);
  EXPECT_EQ(tweenSteps, 1);  // the frame of the destroy still ran it; none after
  EXPECT_EQ(engine.tweens().Count(), 0u);
  EXPECT_FALSE(delayed);
  b.gameObject().SetActive(true);
  Frames(30);
  // Deactivation ended the coroutine for good; activating the object again does not resume it,
  // even after a full second.
  EXPECT_FALSE(b.gameWaitDone);
}
