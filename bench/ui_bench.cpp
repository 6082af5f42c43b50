// One frame of the UI: layout, pointer routing (a raycast per frame as the pointer moves) and
// the draw list, over a screen of panels holding images, buttons and texts. Texts rasterise
// once during set-up; frames only tint and place them, as in play.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {

void BuildScreen(engine::Scene& scene, int elements) {
  auto& canvasObj = scene.CreateObject("Canvas");
  canvasObj.AddComponent<engine::RectTransform>();
  canvasObj.AddComponent<engine::Canvas>();
  canvasObj.AddComponent<engine::CanvasScaler>();
  canvasObj.AddComponent<engine::GraphicRaycaster>();
  int made = 0;
  for (int p = 0; made < elements; ++p) {
    // A panel with a group and nine children: the shape of a dialog or a leaderboard row.
    auto& panel = scene.CreateObject("Panel" + std::to_string(p), &canvasObj.transform());
    auto& prt = panel.AddComponent<engine::RectTransform>();
    prt.anchoredPosition = {static_cast<float>((p % 5) * 200 - 400), static_cast<float>((p / 5 % 9) * 200 - 800)};
    prt.sizeDelta = {180, 180};
    panel.AddComponent<engine::CanvasGroup>().alpha = 0.9f;
    panel.AddComponent<engine::UiImage>();
    ++made;
    for (int c = 0; c < 9 && made < elements; ++c, ++made) {
      auto& child = scene.CreateObject("Item" + std::to_string(made), &panel.transform());
      auto& rt = child.AddComponent<engine::RectTransform>();
      rt.anchoredPosition = {static_cast<float>((c % 3) * 60 - 60), static_cast<float>((c / 3) * 60 - 60)};
      rt.sizeDelta = {50, 50};
      if (c % 3 == 0) {
        auto& text = child.AddComponent<engine::Text>();
        text.text = std::to_string(made);
        text.fontSize = 24;
      } else {
        child.AddComponent<engine::UiImage>();
        if (c % 3 == 1) child.AddComponent<engine::Button>();
      }
    }
  }
}

void BM_UiFrame(benchmark::State& state) {
  engine::Screen::Set(1080, 1920);
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::EventSystem events(engine);
  const int elements = static_cast<int>(state.range(0));
  engine.scenes().Register("Bench", [elements](engine::Scene& s) { BuildScreen(s, elements); });
  engine.scenes().LoadScene("Bench");
  engine.StepFrame();  // texts rasterise here
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 1000.0f ? 0.0f : x + 7.0f;
    engine.input().Push({engine::PointerAction::Move, {x, 900.0f}, -1});
    engine.StepFrame();
    benchmark::DoNotOptimize(events.drawList().quads.size());
  }
  state.SetComplexityN(elements);
  state.counters["quads"] = static_cast<double>(events.drawList().quads.size());
}

}  // namespace

BENCHMARK(BM_UiFrame)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Complexity();

BENCHMARK_MAIN();
