// Cost of one rendered frame in the GL renderer (Mesa's software GL on SDL's off-screen driver):
// 30 lit meshes with blob shadows plus a growing number of UI quads.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/UiBatcher.h"

namespace {

constexpr int Width = 540;
constexpr int Height = 960;

// A failed start does not throw: the constructor leaves the renderer null and the reason in error,
// and RunFrames turns that into a skipped benchmark.
struct Gl {
  SDL_Window* window = nullptr;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::string error;

  Gl() {
    // SDL picks its video driver during initialisation, so this has to come first. The 1 replaces
    // a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    // The attributes must precede the window, since SDL uses them when it chooses the window's
    // pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      error = SDL_GetError();
      return;
    }
    renderer = engine::GlRenderer::Create(window, error);
  }
  ~Gl() {
    // The renderer was created on this window, so it goes before the window does.
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

Gl& SharedGl() {
  // Built on first use and shared by the later benchmarks, so the window and context are set up
  // once per process.
  static Gl gl;
  return gl;
}

// A court-like scene: floor, hoop, net and balls in the air.
void BuildScene(engine::Scene& s, int meshes) {
  auto& cam = s.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 2, -6});
  cam.transform().SetEulerAngles({10, 0, 0});
  cam.AddComponent<engine::Camera>();
  auto& light = s.CreateObject("Light");
  light.transform().SetEulerAngles({50, -30, 0});
  light.AddComponent<engine::Light>();
  auto sphere = engine::MakeSphere(0.25f);
  auto torus = engine::MakeTorus(0.45f, 0.04f);
  auto net = engine::MakeNet();
  auto floor = engine::MakePlane(30, 30, 8);
  for (int i = 0; i < meshes; ++i) {
    auto& o = s.CreateObject("Mesh" + std::to_string(i));
    engine::Material m;
    m.color = {0.2f + 0.02f * i, 0.4f, 0.8f - 0.02f * i, 1};
    // The first three objects are floor, ring and net; the others share one sphere mesh. With 30
    // meshes that makes 27 spheres, and these alone cast shadows.
    engine::MeshPtr mesh = i == 0 ? floor : i == 1 ? torus : i == 2 ? net : sphere;
    if (i == 2) m.doubleSided = true;
    auto& r = o.AddComponent<engine::MeshRenderer>(mesh, m);
    r.castShadow = i > 2;
    // Objects fill rows of six, with depth repeating every four. Number 15 lands at x = 3 - 2.5 =
    // 0.5, y = 0.5 + 2 × 0.6 = 1.7 and z = 3 × 1.5 = 4.5.
    o.transform().SetPosition(i == 0 ? glm::vec3(0)
                                     : glm::vec3((i % 6) - 2.5f, 0.5f + (i / 6) * 0.6f, (i % 4) * 1.5f));
  }
}

engine::UiDrawList MakeUi(int quads) {
  engine::UiDrawList list;
  auto atlas = std::make_shared<engine::Texture>(engine::Image(64, 64, 4));
  for (int i = 0; i < quads; ++i) {
    engine::UiQuad q;
    // The remainders scatter the quads repeatably and keep each 40 × 20 quad on the screen. Quad
    // 20 gets x = 740 % 500 = 240 and y = 1060 % 940 = 120.
    const float x = static_cast<float>((i * 37) % (Width - 40)),
                y = static_cast<float>((i * 53) % (Height - 20));
    q.corners[0] = {x, y};
    q.corners[1] = {x, y + 20};
    q.corners[2] = {x + 40, y + 20};
    q.corners[3] = {x + 40, y};
    q.color = {1, 1, 1, 0.8f};
    // Text glyphs share an atlas; every tenth quad is a plain panel that breaks the batch.
    if (i % 10 != 0) q.texture = atlas;
    list.quads.push_back(q);
  }
  return list;
}

void RunFrames(benchmark::State& state, bool waitForGpu) {
  Gl& gl = SharedGl();
  if (!gl.renderer) {
    state.SkipWithError(("no GL 3.3 core context: " + gl.error).c_str());
    return;
  }
  engine::Screen::Set(Width, Height);
  engine::Engine e(std::make_unique<engine::ManualClock>());
  const int meshes = static_cast<int>(state.range(0));
  e.scenes().Register("Bench", [meshes](engine::Scene& s) { BuildScene(s, meshes); });
  e.scenes().LoadScene("Bench");
  engine::UiDrawList ui = MakeUi(static_cast<int>(state.range(1)));
  // The renderer outlives this function but the list does not, so the source is cleared again at
  // the end.
  gl.renderer->SetUiSource([&ui] { return &ui; });
  gl.renderer->Render();  // uploads happen once, outside the measurement
  // Waiting here keeps the first frame's GPU work out of the first timed iteration.
  gl.renderer->Finish();
  for (auto _ : state) {
    gl.renderer->Render();
    if (waitForGpu) gl.renderer->Finish();
  }
  // The counters describe the last frame only, which is enough because the scene and the quads
  // stay the same throughout.
  state.counters["drawCalls"] = gl.renderer->lastFrameStats().drawCalls;
  state.counters["uiBatches"] = gl.renderer->lastFrameStats().uiBatches;
  // The submit-only run may leave frames queued; they are finished here so that they don't weigh
  // on the next benchmark.
  gl.renderer->Finish();
  gl.renderer->SetUiSource(nullptr);
}

// Submission only: what the frame loop pays on the main thread.
void BM_RenderSubmit(benchmark::State& state) {
  RunFrames(state, false);
}
// Submission plus the GPU (here: llvmpipe threads) finishing the picture.
void BM_RenderFrameFinished(benchmark::State& state) {
  RunFrames(state, true);
}

// Measures batching alone on the CPU, without the shared window. One batcher is reused for all
// iterations, and items are counted as quads, so the rates for 300 and 3000 quads compare
// directly.
void BM_UiBatchBuild(benchmark::State& state) {
  const engine::UiDrawList ui = MakeUi(static_cast<int>(state.range(0)));
  engine::UiBatcher batcher;
  for (auto _ : state) {
    batcher.Build(ui);
    benchmark::DoNotOptimize(batcher.vertices().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The arguments are meshes, then UI quads. Three runs vary the quads at 30 meshes; the last raises
// the meshes to 100 at 300 quads.
BENCHMARK(BM_RenderSubmit)
    ->Args({30, 300})
    ->Args({30, 1000})
    ->Args({30, 3000})
    ->Args({100, 300})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameFinished)
    ->Args({30, 300})
    ->Args({30, 1000})
    ->Args({30, 3000})
    ->Args({100, 300})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiBatchBuild)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
