// One frame of the UI: layout, pointer routing (a raycast per frame as the pointer moves) and
// the draw list, over a screen of panels holding images, buttons and texts. Texts rasterise
// once during set-up; frames only tint and place them, as in play.
#include <benchmark/benchmark.h>

#include <fstream>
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
#include "engine/ui/TextRasterizer.h"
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

// Resident memory of the process in kB (mapped font pages that were read count too).
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// What a start pays for text before its first title frame: the faces opened (fontconfig is
// read once per process, before the loop) and the title's texts rasterised at the sizes a
// 1080-wide screen draws them, Latin, Japanese and mixed, plain and bold.
void BM_FontsOpenAndTitleTexts(benchmark::State& state) {
  engine::FontLibrary::StartLoadingConfig();
  const long before = ResidentKb();
  long grown = 0;
  static const char* kTexts[] = {"BRONDEL", "BASKETBALL SHOOTING", "\xE3\x83\x90\xE3\x82\xB9\xE3\x82\xB1\xE3\x83\x83\xE3\x83\x88",
                                 "\xE3\x82\xB3\xE3\x83\xBC\xE3\x82\xB9" "1" "\xE3\x81\xA7" "15,000" "\xE7\x82\xB9\xE4\xBB\xA5\xE4\xB8\x8A",
                                 "PLAY", "RANKING", "1,234,567", "v1.0.0"};
  for (auto _ : state) {
    engine::FontLibrary fonts;
    engine::TextRasterizer raster(fonts);
    int pixels = 0;
    for (int size : {30, 44, 56, 92, 176})
      for (bool bold : {false, true})
        for (const char* text : kTexts) {
          engine::TextStyle style;
          style.pixelSize = size;
          style.bold = bold;
          pixels += raster.Render(text, style).fill.width;
        }
    benchmark::DoNotOptimize(pixels);
    grown = std::max(grown, ResidentKb() - before);
  }
  state.counters["rss_growth_kb"] = static_cast<double>(grown);
}
BENCHMARK(BM_FontsOpenAndTitleTexts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK(BM_UiFrame)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Complexity();

BENCHMARK_MAIN();
