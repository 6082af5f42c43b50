// What a frame pays for saving the player's settings: the store sealed and written at once (as a
// headless run does) against the store handed to the writer's thread (as a run with a window
// does). The data folder is a fresh one under the system temp folder (BRONDEL_BENCH_DIR
// overrides it: the figures are those of the disk under it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/DurableWriter.h"
#include "engine/platform/PrefsStore.h"

namespace {

std::string FreshFolder() {
  const char* base = std::getenv("BRONDEL_BENCH_DIR");
  const std::filesystem::path folder =
      std::filesystem::path(base ? base : std::filesystem::temp_directory_path()) /
      ("brondel-save-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

// One save of a store the size of a played game's (records, tickets, switches, ids).
void FillLikeAPlayedGame(engine::PrefsStore& store, int round) {
  for (int c = 1; c <= 4; ++c)
    for (int s = 1; s <= 3; ++s)
      store.SetInt("StageBest_" + std::to_string(c) + "_" + std::to_string(s), round);
  store.SetInt("PlayCnt", round);
  store.SetString("UserID", "5f0c6a1e-5b7e-4d55-9a3e-1f2d3c4b5a69");
  store.SetLong("dtGiftTime", 639'012'345'678'901'234 + round);
}

void BM_SettingsSaveOnTheFrame(benchmark::State& state) {
  const bool background = state.range(0) != 0;
  const std::string folder = FreshFolder();
  {
    engine::DurableWriter writer(background ? engine::DurableWriter::Mode::Background
                                            : engine::DurableWriter::Mode::Inline);
    engine::PrefsStore store(folder, &writer);
    int round = 0;
    for (auto _ : state) {
      FillLikeAPlayedGame(store, ++round);
      benchmark::DoNotOptimize(store.Save());
      // A frame's time apart: the disk catches up between saves, as it does between stages.
      state.PauseTiming();
      writer.Drain();
      state.ResumeTiming();
    }
    state.SetLabel(background ? "handed to the writer's thread" : "written at once");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SettingsSaveOnTheFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
