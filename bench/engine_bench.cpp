// One frame of the engine's own work: lifecycle calls, coroutines and tweens, with no rendering.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {
struct Spinner : engine::Component {
  float angle = 0;
  void Update() override { angle += 1.0f; }
  void LateUpdate() override { angle *= 0.999f; }
  void FixedUpdate() override { angle -= 0.5f; }
};

// At the fixed 30 frames per second a 0.1 s wait spans about three frames, so the coroutine keeps
// suspending and resuming for the whole run.
struct Waiter : engine::Component {
  engine::Task Loop() {
    for (;;) co_await engine::WaitForSeconds(0.1);
  }
  void Start() override { StartCoroutine(Loop()); }
};

// With 1000 components, 100 objects get a Waiter and 900 a Spinner. Tweens are dealt round the
// objects by remainder, so a run with tweens needs at least one component. They yoyo without end,
// which keeps their number steady.
void Frame(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  const int tweens = static_cast<int>(state.range(1));
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine.FixFrameRate(30);
  engine.scenes().Register("Bench", [&](engine::Scene& s) {
    for (int i = 0; i < components; ++i) {
      auto& o = s.CreateObject("o" + std::to_string(i));
      if (i % 10 == 0) {
        o.AddComponent<Waiter>();
      } else {
        o.AddComponent<Spinner>();
      }
    }
  });
  engine::Scene* scene = engine.scenes().LoadScene("Bench");
  auto roots = scene->GetRootGameObjects();
  for (int i = 0; i < tweens; ++i)
    engine.tweens()
        .Move(roots[i % roots.size()]->transform(), {1, 2, 3}, 1.0)
        .SetLoops(-1, engine::LoopType::Yoyo);
  // One untimed frame takes the work that only a first frame has.
  engine.StepFrame();
  for (auto _ : state) engine.StepFrame();
  state.counters["components"] = components;
  state.counters["tweens"] = tweens;
}
}  // namespace

BENCHMARK(Frame)->Args({1000, 200})->Args({100, 20})->Args({10000, 2000})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
