// Stage play: the cost of a frame with a court full of balls, and how often the bot scores on
// each stage type (counters: goal and swish rates over 100 shots).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/StageHarness.h"

namespace {
using starts::Training;

void BM_StageFrameWith30BallsInFlight(benchmark::State& state) {
  StageHarness h;
  if (!h.Play(Training(1))) {
    state.SkipWithError("stage did not start");
    return;
  }
  Launcher& l = *h.launcher();
  engine::GameObject& balls = *l.tfBalls;
  // Thirty balls lobbed at once from spread points keep the court busy; they are renewed as
  // they leave so every measured frame carries about thirty.
  auto refill = [&] {
    int live = 0;
    for (const auto& c : balls.children()) live += c->activeInHierarchy() && !c->IsDestroyQueued();
    for (int i = live; i < 30; ++i) {
      engine::GameObject& b = engine::Instantiate(l.ballTemplate, "bench_ball", &balls.transform());
      b.SetLayer(engine::LayerOf("Ball"));
      b.SetTag("activeball");
      b.transform().SetPosition(
          {-4.0f + 0.27f * static_cast<float>(i), 3.0f + 0.1f * static_cast<float>(i % 5), 6.0f});
      b.GetComponent<engine::Rigidbody>()->SetVelocity(
          {0.1f * static_cast<float>(i % 7) - 0.3f, 12.0f, 12.0f});
    }
  };
  refill();
  h.Frames(2);
  for (auto _ : state) {
    h.engine().StepFrame();
    state.PauseTiming();
    refill();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StageFrameWith30BallsInFlight)->Unit(benchmark::kMicrosecond);

void BM_BotShots(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  int shots = 0, goals = 0, swishes = 0;
  for (auto _ : state) {
    StageHarness h;
    if (!h.Play(Training(type))) {
      state.SkipWithError("stage did not start");
      return;
    }
    ShotBot bot;
    GameController& c = *h.controller();
    while (bot.shotsTaken < 100) {
      bot.Step(h.engine());
      h.engine().StepFrame();
    }
    // The last balls are given time to come down.
    h.Frames(120);
    shots += c.numShot;
    goals += c.numGoal;
    swishes += c.numSwish;
  }
  state.counters["shots"] = shots;
  state.counters["goalRate"] = shots ? static_cast<double>(goals) / shots : 0.0;
  state.counters["swishRate"] = shots ? static_cast<double>(swishes) / shots : 0.0;
}
BENCHMARK(BM_BotShots)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
