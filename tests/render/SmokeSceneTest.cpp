// The whole picture path at once: a lit 3-D scene under a canvas with Japanese and English text
// and a button, drawn by GL through SDL's off-screen driver and read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {
// Half the canvas reference resolution of 1080 x 1920, so one canvas unit is half a pixel. The
// pixel positions checked at the end rely on this ratio.
constexpr int W = 540, H = 960;

struct Counts {
  int bright = 0, total = 0;
};

// Pixels of a screen rectangle (bottom-left origin) brighter than `threshold` on every channel.
Counts Bright(const engine::Image& p, int x0, int y0, int x1, int y1, int threshold) {
  Counts c;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Image rows run from the top, so y = 0 reads row height - 1. The upper limits x1 and y1 are
      // not included.
      const std::uint8_t* px = p.Pixel(x, p.height - 1 - y);
      ++c.total;
      if (px[0] > threshold && px[1] > threshold && px[2] > threshold) ++c.bright;
    }
  return c;
}

// Takes a bottom-left position, which must lie inside the picture, and returns the channels as
// ints so that callers can add and multiply without byte overflow.
glm::ivec3 At(const engine::Image& p, int x, int y) {
  const std::uint8_t* px = p.Pixel(x, p.height - 1 - y);
  return {px[0], px[1], px[2]};
}
}  // namespace

TEST(RenderSmoke, LitShapesCrispTextAndAButton) {
  // SDL reads this variable when video starts, so it has to be set before SDL_InitSubSystem. Where
  // video, a window or the GL context cannot be had, the test is skipped instead of failing.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
  // GL attributes apply to windows and contexts made afterwards, so they come before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("smoke", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) GTEST_SKIP() << "no window: " << SDL_GetError();
  std::string error;
  auto renderer = engine::GlRenderer::Create(window, error);
  if (!renderer) {
    SDL_DestroyWindow(window);
    GTEST_SKIP() << "no GL 3.3 core context: " << error;
  }
  {
    // Engine and UI live in this inner block so that they are destroyed before the renderer and
    // the window below it.
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    engine::Screen::Set(W, H);
    engine::EventSystem ui(engine);
    engine.AddSystem(*renderer);
    // The lambda holds `ui` by reference and must not be called after the block ends.
    renderer->SetUiSource([&] { return &ui.drawList(); });

    engine.scenes().Register("Smoke", [](engine::Scene& s) {
      auto& cam = s.CreateObject("Main Camera");
      cam.SetTag("MainCamera");
      cam.transform().SetPosition({0, 1, -6});
      auto& camera = cam.AddComponent<engine::Camera>();
      camera.backgroundColor = {0.15f, 0.35f, 0.75f, 1.0f};
      auto& sun = s.CreateObject("Sun");
      sun.transform().SetEulerAngles({45, -30, 0});
      sun.AddComponent<engine::Light>();
      engine::Material red;
      red.color = {0.9f, 0.1f, 0.1f, 1.0f};
      auto& ball = s.CreateObject("Ball");
      ball.transform().SetPosition({-0.9f, 1.0f, 0.0f});
      ball.AddComponent<engine::MeshRenderer>(engine::MakeSphere(0.8f), red);
      engine::Material orange;
      orange.color = {1.0f, 0.5f, 0.1f, 1.0f};
      auto& ring = s.CreateObject("Ring");
      ring.transform().SetPosition({1.2f, 1.0f, 0.0f});
      ring.transform().SetEulerAngles({-70, 0, 0});
      ring.AddComponent<engine::MeshRenderer>(engine::MakeTorus(0.7f, 0.12f), orange);

      auto& canvas = s.CreateObject("Canvas");
      canvas.AddComponent<engine::RectTransform>();
      canvas.AddComponent<engine::Canvas>();
      canvas.AddComponent<engine::CanvasScaler>().referenceResolution = {1080, 1920};
      canvas.AddComponent<engine::GraphicRaycaster>();
      auto text = [&](const char* name, const char* words, float y) {
        auto& o = s.CreateObject(name, &canvas.transform());
        auto& r = o.AddComponent<engine::RectTransform>();
        // Equal anchors pin the box to one point, the top centre, so sizeDelta is its full size:
        // 1000 x 140 units become 500 x 70 pixels.
        r.anchorMin = r.anchorMax = {0.5f, 1.0f};
        r.anchoredPosition = {0, y};
        r.sizeDelta = {1000, 140};
        auto& t = o.AddComponent<engine::Text>();
        t.text = words;
        t.fontSize = 96;
        t.alignment = engine::TextAnchor::MiddleCenter;
        t.color = {1, 1, 1, 1};
      };
      text("English", "Swish! 12,345", -150);
      text("Japanese", "ナイスシュート", -320);
      auto& b = s.CreateObject("OnClickPlay", &canvas.transform());
      auto& br = b.AddComponent<engine::RectTransform>();
      // Pinned to the bottom centre; 300 units up is 150 pixels, the height at which the plate's
      // colour is sampled later.
      br.anchorMin = br.anchorMax = {0.5f, 0.0f};
      br.anchoredPosition = {0, 300};
      br.sizeDelta = {600, 180};
      auto& plate = b.AddComponent<engine::UiImage>();
      plate.color = {0.2f, 0.8f, 0.3f, 1.0f};
      b.AddComponent<engine::Button>();
    });
    engine.scenes().LoadScene("Smoke");
    engine.StepFrame();
    engine.StepFrame();
    engine::Image picture;
    // These checks stop the test early, because the sampling below takes W and H as the picture's
    // real size.
    ASSERT_TRUE(renderer->Capture(picture));
    ASSERT_EQ(picture.width, W);
    ASSERT_EQ(picture.height, H);
    const auto dir = std::filesystem::path(BRONDEL_RENDER_CAPTURE_DIR);
    std::filesystem::create_directories(dir);
    engine::WriteImageFile(picture, (dir / "smoke_ui.png").string());

    const engine::Camera& camera = *engine::Camera::main();
    const glm::vec3 ball = camera.WorldToScreenPoint({-0.9f, 1.0f, 0.0f});
    const glm::ivec3 ballColour = At(picture, static_cast<int>(ball.x), static_cast<int>(ball.y));
    // Lighting changes how bright the ball is, so the channels are compared with each other and
    // not with a fixed colour.
    EXPECT_GT(ballColour.r, 2 * ballColour.g) << "the ball is red";
    // The ring's centre plus its main radius gives a point in the middle of the tube. Turning the
    // ring about the x axis leaves that point where it is.
    const glm::vec3 ring = camera.WorldToScreenPoint({1.2f + 0.7f, 1.0f, 0.0f});
    const glm::ivec3 ringColour = At(picture, static_cast<int>(ring.x) - 4, static_cast<int>(ring.y));
    EXPECT_GT(ringColour.r, ringColour.b + 60) << "the ring is orange";
    const glm::ivec3 sky = At(picture, 5, H - 5);
    EXPECT_GT(sky.b, sky.r + 40) << "the clear colour fills the rest";

    // Both lines of text put white pixels on the sky, but only part of their box: real glyphs.
    for (int top : {75, 160}) {
      const Counts c = Bright(picture, 40, H - top - 35, W - 40, H - top + 35, 200);
      EXPECT_GT(c.bright, c.total / 40) << "text at " << top;
      EXPECT_LT(c.bright, c.total / 2) << "text at " << top;
    }
    // The button has no label, so its centre shows the bare plate.
    const glm::ivec3 button = At(picture, W / 2, 150);
    EXPECT_GT(button.g, button.r + 60) << "the button plate";
    EXPECT_EQ(ui.ActiveButtonNames(), std::vector<std::string>{"OnClickPlay"});
    // The renderer outlives this engine, so it is taken out before the engine goes.
    engine.RemoveSystem(*renderer);
  }
  // The renderer draws through the window's GL context, so it is released while the window still
  // exists.
  renderer.reset();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
