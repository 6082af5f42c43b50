#include "engine/render/GlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/ImageCodec.h"
#include "engine/render/Camera.h"
#include "engine/render/GlFrameTarget.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlWindowCopy.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/ScreenCapture.h"
#include "tests/render/SceneFixture.h"

namespace {

constexpr int Width = 360;
constexpr int Height = 640;

struct Rgb {
  int r, g, b;
  // Integer brightness with weights 3, 6 and 1 out of 10: white gives 255, pure green 153.
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// One hidden window and GL context for the whole suite; every test brings its own engine.
class GlRendererTest : public SceneTest {
 protected:
  static void SetUpTestSuite() {
    // Mesa's software GL on SDL's off-screen driver: no display server needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // On any failure the renderer stays null and the reason is kept, so each test skips with that
    // reason and does not fail on a machine without GL.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      skipReason_ = std::string("no video: ") + SDL_GetError();
      return;
    }
    // SDL reads these attributes when it makes the window and the context, so they have to be set
    // before either exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("render test", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      skipReason_ = std::string("no window: ") + SDL_GetError();
      return;
    }
    renderer_ = engine::GlRenderer::Create(window_, skipReason_);
  }
  static void TearDownTestSuite() {
    // The renderer's GL objects need the window's context, so it goes before the window does.
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void SetUp() override {
    // A skip leaves SetUp at once, but gtest still runs TearDown, which is why that checks the
    // renderer again.
    if (!renderer_) GTEST_SKIP() << "no GL 3.3 core context: " << skipReason_;
    engine::Screen::Set(Width, Height);
    engine.AddSystem(*renderer_);
    // The source points into this fixture, so it is valid only until TearDown clears it.
    renderer_->SetUiSource([this] { return &ui; });
  }
  void TearDown() override {
    if (renderer_) {
      engine.RemoveSystem(*renderer_);
      renderer_->SetUiSource(nullptr);
    }
  }

  engine::GlRenderer& renderer() { return *renderer_; }

  // Steps the engine by exactly one frame and captures the result, so each call also moves
  // animations, loads and uploads on by a frame. With a name, the picture is also written to the
  // capture folder for a person to look at.
  engine::Image Frame(const char* saveAs = nullptr) {
    engine.StepFrame();
    engine::Image picture;
    EXPECT_TRUE(renderer().Capture(picture));
    if (saveAs) {
      const std::filesystem::path dir = BRONDEL_RENDER_CAPTURE_DIR;
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(engine::WriteImageFile(picture, (dir / saveAs).string()));
    }
    return picture;
  }

  // Screen pixel (origin bottom left) of a capture.
  static Rgb At(const engine::Image& picture, float sx, float sy) {
    // Screen y counts from the bottom but image rows from the top: in a 640 high picture y 35 is
    // row 604. Points off the picture are clamped and give the nearest edge pixel.
    const int x = std::clamp(static_cast<int>(sx), 0, picture.width - 1);
    const int y = std::clamp(picture.height - 1 - static_cast<int>(sy), 0, picture.height - 1);
    const std::uint8_t* p = picture.Pixel(x, y);
    return {p[0], p[1], p[2]};
  }
  static Rgb At(const engine::Image& picture, glm::vec3 screen) { return At(picture, screen.x, screen.y); }

  // Each camera made here carries the main tag and a clear colour of its own, so the background
  // tells which camera drew a pixel.
  engine::Camera& MakeCamera(glm::vec3 position, glm::vec3 euler, glm::vec4 clear) {
    auto& object = Object("Main Camera");
    object.SetTag("MainCamera");
    object.transform().SetPosition(position);
    object.transform().SetEulerAngles(euler);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.backgroundColor = clear;
    return camera;
  }
  engine::MeshRenderer& MakeMesh(const char* name, engine::MeshPtr mesh, glm::vec3 at, glm::vec4 color) {
    auto& object = Object(name);
    object.transform().SetPosition(at);
    engine::Material material;
    material.color = color;
    return object.AddComponent<engine::MeshRenderer>(std::move(mesh), material);
  }
  static engine::UiQuad Rect(float x, float y, float w, float h, glm::vec4 color = glm::vec4(1.0f)) {
    engine::UiQuad q;
    // The corners go round from bottom left through top left and top right to bottom right, in
    // screen units with y up.
    q.corners[0] = {x, y};
    q.corners[1] = {x, y + h};
    q.corners[2] = {x + w, y + h};
    q.corners[3] = {x + w, y};
    q.color = color;
    return q;
  }

  engine::UiDrawList ui;
  static SDL_Window* window() { return window_; }

 private:
  static inline SDL_Window* window_ = nullptr;
  // Owned by the suite; outlives every test's engine.
  static inline std::unique_ptr<engine::GlRenderer> renderer_;
  static inline std::string skipReason_;
};

TEST_F(GlRendererTest, SmokeSceneShowsLitSphereHoopShadowAndUi) {
  engine::Camera& camera = MakeCamera({0, 1.6f, -5}, {8, 0, 0}, {0.1f, 0.2f, 0.6f, 1});
  auto& sun = Object("Light");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<engine::Light>();

  engine::MeshRenderer& floor =
      MakeMesh("Floor", engine::MakePlane(30, 30, 8), {0, 0, 0}, {0.55f, 0.5f, 0.45f, 1});
  // Highlights that depend on the view are switched off, so the floor samples below differ by
  // shadow and not by angle.
  floor.material.specular = 0.0f;
  floor.material.rim = 0.0f;
  const glm::vec3 ballAt{-0.9f, 0.9f, 0.0f};
  engine::MeshRenderer& ball = MakeMesh("Ball", engine::MakeSphere(0.5f), ballAt, {0.85f, 0.1f, 0.08f, 1});
  ball.castShadow = true;
  const glm::vec3 ringAt{0.9f, 1.5f, 1.0f};
  MakeMesh("Ring", engine::MakeTorus(0.45f, 0.04f), ringAt, {1.0f, 0.45f, 0.05f, 1});
  engine::MeshRenderer& net = MakeMesh("Net", engine::MakeNet(), ringAt, {0.95f, 0.95f, 0.95f, 1});
  net.material.doubleSided = true;
  ui.quads = {Rect(10, 10, 100, 50)};

  const engine::Image picture = Frame("smoke.png");
  ASSERT_EQ(picture.width, Width);
  ASSERT_EQ(picture.height, Height);
  ASSERT_EQ(picture.channels, 3);

  // Near the top left only the clear colour shows, and it arrives unchanged: 0.1, 0.2 and 0.6
  // times 255 are about 26, 51 and 153.
  const Rgb corner = At(picture, 2, Height - 3);
  EXPECT_NEAR(corner.r, 26, 2) << corner;
  EXPECT_NEAR(corner.g, 51, 2) << corner;
  EXPECT_NEAR(corner.b, 153, 2) << corner;

  const Rgb centre = At(picture, camera.WorldToScreenPoint(ballAt));
  EXPECT_GT(centre.r, 120) << centre;
  EXPECT_GT(centre.r, 2 * centre.g) << centre;
  EXPECT_GT(centre.r, 2 * centre.b) << centre;

  // The light comes from the upper right: that side of the ball is brighter than the left.
  const glm::vec3 right = camera.transform().right() * 0.3f, up = camera.transform().up() * 0.3f;
  // 0.3 right and 0.3 up is about 0.42 from the centre, inside the radius of 0.5, so both samples
  // are on the ball.
  const Rgb lit = At(picture, camera.WorldToScreenPoint(ballAt + right + up));
  const Rgb unlit = At(picture, camera.WorldToScreenPoint(ballAt - right - up));
  EXPECT_GT(lit.luma(), unlit.luma() + 25) << lit << " vs " << unlit;

  // The ring lies flat, so its part nearest the camera is one radius, 0.45, towards -z.
  const Rgb ring = At(picture, camera.WorldToScreenPoint(ringAt + glm::vec3(0, 0, -0.45f)));
  EXPECT_GT(ring.r, 150) << ring;
  EXPECT_GT(ring.r, ring.b + 80) << ring;

  // The ball's underside hangs 0.9 - 0.5 = 0.4 above the floor, so the camera can see the floor
  // straight under it. The open spot is 1.5 nearer the camera.
  const Rgb shadow = At(picture, camera.WorldToScreenPoint({ballAt.x, 0, ballAt.z}));
  const Rgb openFloor = At(picture, camera.WorldToScreenPoint({ballAt.x, 0, ballAt.z - 1.5f}));
  EXPECT_LT(shadow.luma(), openFloor.luma() * 3 / 4) << shadow << " vs " << openFloor;

  // The quad covers x 10 to 110 and y 10 to 60: this is its middle, and x 115 is just outside.
  const Rgb quad = At(picture, 60, 35);
  EXPECT_EQ(quad.r + quad.g + quad.b, 3 * 255) << quad;
  const Rgb beside = At(picture, 115, 35);
  EXPECT_LT(beside.r + beside.g + beside.b, 3 * 250) << "quad stays in its rectangle";
}

TEST_F(GlRendererTest, BlobShadowFadesAsTheBallRisesAndIsGoneAboveTheFadeHeight) {
  engine::Camera& camera = MakeCamera({0, 1.6f, -5}, {8, 0, 0}, {0.1f, 0.2f, 0.6f, 1});
  auto& sunObject = Object("Light");
  sunObject.transform().SetEulerAngles({50, -30, 0});
  auto& sun = sunObject.AddComponent<engine::Light>();
  sun.shadowFadeHeight = 5.0f;
  engine::MeshRenderer& floor =
      MakeMesh("Floor", engine::MakePlane(30, 30, 8), {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1});
  // Without highlights the bare floor has the same shade at different places, so a spot two units
  // away can serve as the unshadowed reference.
  floor.material.specular = 0.0f;
  floor.material.rim = 0.0f;
  engine::MeshRenderer& ball =
      MakeMesh("Ball", engine::MakeSphere(0.5f), {0, 0.5f, 1}, {0.9f, 0.4f, 0.1f, 1});
  ball.castShadow = true;
  // Beside the contact point: the ball itself hides the floor right under it from this camera.
  const glm::vec3 below{0.2f, 0, 1};
  const int open = At(Frame(), camera.WorldToScreenPoint(below + glm::vec3(0, 0, -2))).luma();
  // Lower than any brightness, so the first height passes the comparison with the one before.
  int previous = -1;
  // The heights rise, so each shade must be lighter than the last and still darker than open
  // floor.
  for (float height : {0.52f, 1.5f, 3.0f}) {
    ball.transform().SetPosition({0, height, 1});
    const int shaded = At(Frame(), camera.WorldToScreenPoint(below)).luma();
    EXPECT_LT(shaded, open) << "height " << height;
    EXPECT_GT(shaded, previous) << "lighter than when lower, height " << height;
    previous = shaded;
  }
  // At 5.6 even the ball's underside, at 5.1, is above the fade height of 5.
  ball.transform().SetPosition({0, 5.6f, 1});
  EXPECT_NEAR(At(Frame(), camera.WorldToScreenPoint(below)).luma(), open, 1) << "too high for a shadow";
  ball.transform().SetPosition({0, 0.5f, 1});
  // The ball is back on the floor, where its shadow was darkest, so only the switch can account
  // for the missing shadow.
  ball.castShadow = false;
  EXPECT_NEAR(At(Frame(), camera.WorldToScreenPoint(below)).luma(), open, 1) << "castShadow off";
}

TEST_F(GlRendererTest, CamerasDrawByDepthInTheirRectanglesAndDepthOnlyKeepsColour) {
  // Made first but drawn last: only its depth decides the order.
  engine::Camera& overlay = MakeCamera({0, 0, -5}, {0, 0, 0}, {1, 1, 0, 1});
  overlay.depth = 2;
  // A full clear here would wipe out the colours that the two side cameras draw first.
  overlay.clearFlags = engine::Camera::ClearFlags::DepthOnly;
  engine::Camera& left = MakeCamera({0, 0, -5}, {0, 0, 0}, {0, 1, 0, 1});
  left.rect = {0, 0, 0.4f, 1};
  engine::Camera& rightCam = MakeCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});
  // The side cameras cover x 0 to 144 and 216 to 360, leaving a strip 72 pixels wide that only the
  // overlay covers.
  rightCam.rect = {0.6f, 0, 0.4f, 1};
  rightCam.depth = 1;
  // Left and right see nothing of the box: it lives on a layer only the overlay draws.
  for (engine::Camera* c : {&left, &rightCam}) c->cullingMask = 1u;
  // A layer is one bit of the mask: layer 5 is bit 5, which the side cameras' mask of 1 leaves
  // out.
  overlay.cullingMask = 1u << 5;
  engine::MeshRenderer& box = MakeMesh("Box", engine::MakeBox({1.6f, 0.5f, 0.1f}), {0, 0, 0}, {1, 1, 1, 1});
  // The scene has no light; unlit makes the box exactly white.
  box.material.unlit = true;
  box.gameObject().SetLayer(5);

  const engine::Image picture = Frame("cameras.png");
  auto expect = [&](float x, float y, Rgb want, const char* what) {
    const Rgb got = At(picture, x, y);
    EXPECT_NEAR(got.r, want.r, 2) << what << got;
    EXPECT_NEAR(got.g, want.g, 2) << what << got;
    EXPECT_NEAR(got.b, want.b, 2) << what << got;
  };
  expect(20, 100, {0, 255, 0}, "left camera's clear");
  expect(Width - 20, 100, {255, 0, 0}, "right camera's clear");
  expect(Width / 2, 100, {0, 0, 0}, "no camera clears the middle strip");
  // The box's left edge is at x -0.8, so this point on its front face is just inside. The
  // assertion makes sure it falls within the left camera's 144 pixels, where there is a colour to
  // draw over.
  const glm::vec3 boxEdge = overlay.WorldToScreenPoint({-0.7f, 0, -0.05f});
  ASSERT_LT(boxEdge.x, 0.4f * Width);
  expect(boxEdge.x + 2, Height / 2, {255, 255, 255}, "overlay drew over the left camera");
  expect(Width / 2, Height / 2, {255, 255, 255}, "box in the middle");
}

TEST_F(GlRendererTest, UiTexturesKeepTheirOrientationAndClipRectanglesClip) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  // 2 x 2 picture, rows from the top: red green / blue white.
  engine::Image image(2, 2, 4);
  const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::copy(std::begin(texels), std::end(texels), image.pixels.begin());
  auto texture = std::make_shared<engine::Texture>(image);
  // Without smoothing each texel becomes a flat block of 50 x 50 pixels, so a sample in a block's
  // middle has a pure colour.
  texture->smooth = false;
  engine::UiQuad pictureQuad = Rect(100, 300, 100, 100);
  pictureQuad.texture = texture;
  engine::UiQuad clipped = Rect(0, 0, 200, 100, {1, 1, 0, 1});
  // The clip is x, y, width and height: of the quad's 200 pixels only x 50 to 100 may show.
  clipped.clip = {50, 0, 50, 100};
  engine::UiQuad halfAlpha = Rect(250, 500, 50, 50, {1, 1, 1, 0.5f});
  ui.quads = {pictureQuad, clipped, halfAlpha};

  engine::Image picture = Frame("ui.png");
  // The quad spans x 100 to 200 and y 300 to 400, so y 375 is the image's first row and y 325 its
  // second.
  const Rgb topLeft = At(picture, 125, 375), topRight = At(picture, 175, 375);
  const Rgb bottomLeft = At(picture, 125, 325), bottomRight = At(picture, 175, 325);
  EXPECT_EQ(topLeft.r, 255) << topLeft;
  EXPECT_EQ(topLeft.g, 0) << topLeft;
  EXPECT_EQ(topRight.g, 255) << topRight;
  EXPECT_EQ(topRight.r, 0) << topRight;
  EXPECT_EQ(bottomLeft.b, 255) << bottomLeft;
  EXPECT_EQ(bottomLeft.r, 0) << bottomLeft;
  EXPECT_EQ(bottomRight.r + bottomRight.g + bottomRight.b, 765) << bottomRight;

  EXPECT_EQ(At(picture, 75, 50).r, 255) << "inside the clip";
  EXPECT_EQ(At(picture, 25, 50).r, 0) << "left of the clip";
  EXPECT_EQ(At(picture, 150, 50).r, 0) << "right of the clip";
  // 0.5 * 255 is 127.5, hence the tolerance.
  EXPECT_NEAR(At(picture, 275, 525).g, 128, 2) << "half alpha blends over black";

  // Once on the GPU the CPU copy is let go, its size kept, and the picture still shows; a texture
  // kept for readers keeps its pixels.
  EXPECT_TRUE(texture->image().pixels.empty());
  EXPECT_EQ(texture->width(), 2);
  EXPECT_EQ(texture->height(), 2);
  auto kept = std::make_shared<engine::Texture>(image);
  kept->keepPixels = true;
  engine::UiQuad keptQuad = Rect(300, 300, 50, 50);
  keptQuad.texture = kept;
  ui.quads.push_back(keptQuad);
  // The first texture no longer has CPU pixels, so this frame can only come from what is already
  // on the GPU.
  picture = Frame();
  EXPECT_EQ(At(picture, 125, 375).r, 255) << "drawn again from the GPU copy";
  EXPECT_EQ(At(picture, 125, 375).g, 0) << "drawn again from the GPU copy";
  EXPECT_EQ(kept->image().pixels, image.pixels);

  // A new picture in the same Texture reaches the screen on the next frame.
  engine::Image yellow(1, 1, 3);
  yellow.pixels = {255, 255, 0};
  // The new image differs in size and in channel count from the one it replaces, so the GPU copy
  // cannot just be overwritten in place.
  texture->SetImage(yellow);
  picture = Frame();
  // This spot was blue before, so yellow proves the change arrived.
  const Rgb updated = At(picture, 125, 325);
  EXPECT_EQ(updated.r, 255) << updated;
  EXPECT_EQ(updated.g, 255) << updated;
  EXPECT_EQ(updated.b, 0) << updated;
}

TEST_F(GlRendererTest, ParticleBurstGlowsWhereItPlays) {
  engine::Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0}, {0.05f, 0.05f, 0.1f, 1});
  auto& object = Object("Burst");
  auto& burst = object.AddComponent<engine::ParticleBurst>();
  burst.count = 30;
  burst.speedMin = 1.5f;
  burst.speedMax = 2.0f;
  burst.lifetime = 2.0f;
  // Taken before Play, so it is the bare background that the later samples are compared with.
  const Rgb before = At(Frame(), camera.WorldToScreenPoint({0, 0, 0}));
  burst.Play();
  for (int i = 0; i < 8; ++i) engine.StepFrame();
  const engine::Image picture = Frame("particles.png");
  // The sprites fly apart: find the brightest one instead of guessing where it went.
  Rgb brightest{0, 0, 0};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = At(picture, static_cast<float>(x), static_cast<float>(y));
      if (c.luma() > brightest.luma()) brightest = c;
    }
  EXPECT_GT(brightest.r, before.r + 120) << brightest;
  EXPECT_GT(brightest.r, brightest.b + 40) << "the burst's warm colour" << brightest;
  const Rgb corner = At(picture, 5, 5);
  EXPECT_NEAR(corner.r, before.r, 2) << "far from the burst nothing changes";

  for (int i = 0; i < 60; ++i) engine.StepFrame();
  // The comparison below makes sense only once the last particle is gone, so the test stops here
  // if the burst still runs.
  ASSERT_FALSE(burst.isPlaying());
  const Rgb after = At(Frame(), camera.WorldToScreenPoint({0, 0, 0}));
  EXPECT_NEAR(after.r, before.r, 2) << "nothing left once the burst is over";
}

TEST_F(GlRendererTest, ScreenshotFileHoldsTheCapturedFrame) {
  MakeCamera({0, 1, -4}, {0, 0, 0}, {0.3f, 0.6f, 0.2f, 1});
  MakeMesh("Ball", engine::MakeSphere(0.5f), {0, 1, 0}, {0.9f, 0.5f, 0.1f, 1});
  ui.quads = {Rect(0, 0, 50, 50, {1, 1, 1, 0.3f})};  // blended UI must not leave alpha behind
  const engine::Image picture = Frame();
  const std::filesystem::path file = std::filesystem::path(BRONDEL_RENDER_CAPTURE_DIR) / "screenshot.png";
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(renderer().SaveScreenshot(file.string()));
  auto decoded = engine::ImageCodec::DecodeFile(file.string());
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, picture.width);
  ASSERT_EQ(decoded->height, picture.height);
  const engine::Image rgb = engine::ImageCodec::CopyBlock(*decoded, 0, 0, decoded->width, decoded->height, 3);
  EXPECT_EQ(rgb.pixels, picture.pixels);
  for (int i = 3; i < static_cast<int>(decoded->pixels.size()); i += 4) ASSERT_EQ(decoded->pixels[i], 255);

  // Drawn straight into the window, the frame is gone from its buffer once shown: Capture says
  // so rather than read whatever the buffer holds then.
  EXPECT_TRUE(renderer().drawsIntoWindow());
  renderer().Present();
  engine::Image again;
  EXPECT_FALSE(renderer().Capture(again));
  EXPECT_TRUE(again.Empty());
}

// The window copy puts every pixel of the frame where it was, neither moved, flipped nor
// filtered: an uneven pattern of one-pixel stripes and blocks, read back from the window's buffer
// before any swap.
TEST_F(GlRendererTest, TheWindowGetsTheFrameToThePixel) {
  // The first patch fills the frame and later ones paint over it. One-pixel lines on the left,
  // right and top edges show up a shift by a single pixel, and the lopsided blocks inside show up
  // a flip.
  const struct {
    int x, y, w, h;
    float r, g, b;
  } patches[] = {
      {0, 0, Width, Height, 0.1f, 0.2f, 0.3f}, {0, 0, 1, Height, 1, 0, 0}, {Width - 1, 0, 1, Height, 0, 1, 0},
      {0, Height - 1, Width, 1, 0, 0, 1},      {40, 100, 3, 250, 1, 1, 0}, {200, 500, 90, 1, 1, 0, 1},
      {301, 37, 17, 29, 0.5f, 0.25f, 0.75f}};
  engine::gl::FrameTarget frame(0);
  ASSERT_TRUE(frame.Prepare(Width, Height));
  frame.BindForDrawing();
  // Clearing under a scissor fills exact pixel rectangles without geometry or shaders that could
  // round them.
  glEnable(GL_SCISSOR_TEST);
  for (const auto& p : patches) {
    glScissor(p.x, p.y, p.w, p.h);
    glClearColor(p.r, p.g, p.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The scissor test is state of the whole context and would cut off later copies and draws as
  // well.
  glDisable(GL_SCISSOR_TEST);
  frame.Resolve();
  engine::Image drawn;
  ASSERT_TRUE(frame.Read(drawn));

  std::string error;
  engine::gl::WindowCopy copy;
  ASSERT_TRUE(copy.Init(error)) << error;
  copy.Draw(frame);
  engine::Image shown(Width, Height, 3);
  // Framebuffer 0 is the window's own.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL pads rows to four bytes by default, while the image is tightly packed; the default is put
  // back because the context is shared by the suite.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, shown.pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL returns the bottom row first, while an Image starts with the top one.
  engine::ImageCodec::FlipVertically(shown);
  EXPECT_EQ(At(shown, 0, 300).r, 255);
  EXPECT_EQ(At(shown, 41, 200).g, 255);
  EXPECT_EQ(shown.pixels, drawn.pixels);
}

// A frame of plain colour quads only, the same as the one on the screen, is neither drawn nor
// shown again, and Capture still reads it; any change draws again.
TEST_F(GlRendererTest, AnUnchangedPlainFrameIsNotDrawnAgain) {
  // No camera is made, so the frame holds nothing but untextured quads.
  ui.quads = {Rect(0, 0, 20, 20, {0, 0, 1, 1}), Rect(10, 10, 40, 40, {1, 0, 0, 1})};
  const engine::Image first = Frame();
  EXPECT_EQ(At(first, 30, 30).r, 255);
  renderer().Present();
  EXPECT_FALSE(renderer().lastFrameStats().unchanged);
  EXPECT_EQ(Frame().pixels, first.pixels);
  EXPECT_TRUE(renderer().lastFrameStats().unchanged);

  // An uncovered window has lost its picture: the same frame is drawn and shown again.
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window());
  // SDL_PushEvent calls event watches at once, so a watch has seen the event before the flush
  // drops it from the queue.
  SDL_PushEvent(&exposed);
  SDL_FlushEvent(SDL_WINDOWEVENT);
  EXPECT_EQ(Frame().pixels, first.pixels);
  EXPECT_FALSE(renderer().lastFrameStats().unchanged);
  // A single redraw makes up for the lost picture; after that the frame counts as unchanged again.
  EXPECT_EQ(Frame().pixels, first.pixels);
  EXPECT_TRUE(renderer().lastFrameStats().unchanged);

  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"colour",
       [&] {
         ui.quads[1].color = {0, 1, 0, 1};
       }},
      {"place", [&] { ui.quads[1].corners[0].x = 5; }},
      {"quad added", [&] { ui.quads.push_back(Rect(60, 60, 5, 5)); }},
      {"camera",
       [&] {
         MakeCamera({0, 1, -4}, {0, 0, 0}, {0.3f, 0.6f, 0.2f, 1});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // The changes pile up from case to case, so the picture to compare with is captured anew each
    // time.
    const engine::Image before = Frame();
    c.apply();
    EXPECT_NE(Frame().pixels, before.pixels);
    EXPECT_FALSE(renderer().lastFrameStats().unchanged);
  }
}


// What never moves is drawn once into a still picture that each frame starts from: every frame
// is the same, to the pixel, as one drawn the ordinary way, whatever changes between frames (a moving ball in
// front of and behind still things, a still thing itself changed, the light, the camera), and
// frames that change nothing still come from the picture.
TEST_F(GlRendererTest, StillThingsComeFromAPictureThatEveryChangeRenews) {
  engine::Camera& camera = MakeCamera({0, 1.6f, -5}, {8, 0, 0}, {0.1f, 0.2f, 0.6f, 1});
  auto& sun = Object("Light");
  sun.transform().SetEulerAngles({50, -30, 0});
  engine::Light& light = sun.AddComponent<engine::Light>();
  engine::Texture::Painter checker = [] {
    engine::Image image(64, 64, 3);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 3; ++c) image.Pixel(x, y)[c] = ((x / 8 + y / 8) % 2) ? 200 : 90;
    return image;
  };
  engine::MeshRenderer& floor = MakeMesh("Floor", engine::MakePlane(30, 30, 8), {0, 0, 0}, {1, 1, 1, 1});
  floor.material.texture = std::make_shared<engine::Texture>(checker());
  floor.material.texture->repeat = true;
  engine::MeshRenderer& wall = MakeMesh("Wall", engine::MakeBox({1.2f, 1.2f, 0.4f}), {0.3f, 0.6f, 0.5f},
                                        {0.3f, 0.7f, 0.35f, 1});
  engine::MeshRenderer& ball = MakeMesh("Ball", engine::MakeSphere(0.4f), {-0.6f, 0.8f, 1.2f}, {0.9f, 0.3f, 0.1f, 1});
  ball.castShadow = true;
  engine::MeshRenderer* still[] = {&floor, &wall};

  // The picture the ordinary way (nothing still), then frames with the still picture, twice
  // over so that at least one comes wholly from it.
  const auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    for (engine::MeshRenderer* r : still) r->isStatic = false;
    const engine::Image ordinary = Frame();
    EXPECT_EQ(renderer().lastFrameStats().fromStill, 0);
    for (engine::MeshRenderer* r : still) r->isStatic = true;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame().pixels, ordinary.pixels) << "frame " << i;
    EXPECT_EQ(renderer().lastFrameStats().fromStill, 1);
  };
  check("first");
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"ball behind the still box", [&] { ball.transform().SetPosition({0.3f, 0.6f, 1.4f}); }},
      {"ball in front of it", [&] { ball.transform().SetPosition({0.2f, 0.7f, -0.6f}); }},
      {"still box moved", [&] { wall.transform().SetPosition({-0.4f, 0.6f, 0.2f}); }},
      {"still box recoloured", [&] { wall.material.color = {0.8f, 0.2f, 0.6f, 1}; }},
      {"floor picture replaced", [&] { floor.material.texture->SetImage(engine::Image(4, 4, 3)); }},
      {"light turned", [&] { sun.transform().SetEulerAngles({30, 40, 0}); }},
      {"light dimmed", [&] { light.intensity = 0.5f; }},
      {"camera moved", [&] { camera.transform().SetPosition({0.4f, 1.8f, -5}); }},
      {"sky changed", [&] { camera.backgroundColor = {0.5f, 0.4f, 0.2f, 1}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // The frame right after the change shows it already, before a picture is made of it.
    for (engine::MeshRenderer* r : still) r->isStatic = true;
    Frame();
    Frame();
    c.apply();
    const engine::Image changed = Frame();
    for (engine::MeshRenderer* r : still) r->isStatic = false;
    EXPECT_EQ(changed.pixels, Frame().pixels);
    check(c.change);
  }
}
}  // namespace

TEST_F(GlRendererTest, ShadersStillBuildAfterTheRendererLetTheCompilerGo) {
  // The renderer releases the shader compiler once its programs are built; a program built later
  // must still compile, link and report its errors.
  constexpr const char* vertex =
      "#version 330 core\nlayout(location = 0) in vec2 p;\n"
      "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
  constexpr const char* fragment =
      "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(pow(0.5, 2.2)); }\n";
  std::string error;
  EXPECT_TRUE(engine::gl::BuildProgram(vertex, fragment, error)) << error;
  // Cleared so that the text checked below can come only from the failing build.
  error.clear();
  EXPECT_FALSE(engine::gl::BuildProgram(vertex, "#version 330 core\nvoid main() { undefined(); }\n", error));
  // The message must name the stage that failed, here the call to an undeclared function in the
  // fragment shader.
  EXPECT_NE(error.find("fragment shader"), std::string::npos) << error;
}

// Needs no GL context, as only the driver's name is examined. The radeonsi name contains "LLVM"
// although it is a GPU, so that word alone must not count as a sign of software drawing.
TEST(GlRendererSamples, SoftwareRasterisersDrawWithoutMultisampling) {
  const std::pair<const char*, int> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
      {"softpipe", 0},
      {"Google SwiftShader", 0},
      {"Apple Software Renderer", 4},  // not one we know: treated as a GPU
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", 4},
  };
  for (const auto& [name, samples] : cases)
    EXPECT_EQ(engine::GlRenderer::AutoSamplesFor(name), samples) << name;
}

TEST_F(GlRendererTest, TheRendererPicksItsOwnSamplesUnlessTold) {
#ifdef __SANITIZE_ADDRESS__
  // A second GL context on the window makes the leak checker's stop-the-world tracer crash at
  // exit under a loaded parallel suite (a crash of the tool, not a report). The plain suite runs
  // this test; the sanitized one checks every other renderer path.
  GTEST_SKIP() << "second GL context: the leak checker's tracer crashes at exit";
#endif
  EXPECT_EQ(renderer().samples(), engine::GlRenderer::AutoSamplesFor(renderer().glRendererName()));
  std::string error;
  auto told = engine::GlRenderer::Create(window(), error, 4);
  ASSERT_NE(told, nullptr) << error;
  engine.RemoveSystem(renderer());
  engine.AddSystem(*told);
  MakeCamera({0, 0, -5}, {0, 0, 0}, {0.2f, 0.3f, 0.4f, 1.0f});
  engine.StepFrame();
  engine::Image picture;
  EXPECT_TRUE(told->Capture(picture));
  EXPECT_EQ(told->samples(), 4);
  // A multisampled frame goes through buffers of the renderer's own and stays readable once shown.
  EXPECT_FALSE(told->drawsIntoWindow());
  told->Present();
  engine::Image again;
  EXPECT_TRUE(told->Capture(again));
  EXPECT_EQ(again.pixels, picture.pixels);
  engine.RemoveSystem(*told);
  engine.AddSystem(renderer());
}

TEST_F(GlRendererTest, CoverageTexturesDrawAsWhiteOfTheirAlphaLikeWhiteRgba) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  // The same coverage ramp as one channel and as white RGBA, tinted over a coloured plate, drawn
  // 1:1 and shrunk (mip levels); the two must give the same pixels everywhere.
  constexpr int W = 32, H = 8;
  engine::Image coverage(W, H, 1), white(W, H, 4);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The ramp reaches 31 * 8 + 7 * 3 = 269 in the last corner and wraps to 13, so it has a
      // sharp jump as well as a smooth slope.
      const auto a = static_cast<std::uint8_t>((x * 8 + y * 3) % 256);
      *coverage.Pixel(x, y) = a;
      std::uint8_t* p = white.Pixel(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = a;
    }
  const glm::vec4 tint{1.0f, 0.5f, 0.25f, 0.9f};
  // The full-screen plate is quad 0; after it come pairs of coverage and white RGBA, so quad 1 is
  // the coverage texture at its own size.
  std::vector<engine::UiQuad> quads{Rect(0, 0, Width, Height, {0.1f, 0.3f, 0.6f, 1})};
  // 32 x 8, 8 x 2 and 96 x 24 pixels: at its own size, shrunk and enlarged.
  const float sizes[][2] = {{W, H}, {W / 4.0f, H / 4.0f}, {W * 3.0f, H * 3.0f}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) {
      // The pairs differ only by 200 pixels in x, so equal offsets compare equal texels.
      engine::UiQuad q = Rect(20.0f + 200.0f * k, 100.0f + 60.0f * i, sizes[i][0], sizes[i][1], tint);
      q.texture = std::make_shared<engine::Texture>(k == 0 ? coverage : white);
      quads.push_back(q);
    }
  ui.quads = quads;
  engine::Image picture = Frame();
  for (int i = 0; i < 3; ++i)
    for (float y = 0; y < sizes[i][1]; ++y)
      for (float x = 0; x < sizes[i][0]; ++x) {
        const Rgb one = At(picture, 20 + x, 100 + 60 * i + y), rgba = At(picture, 220 + x, 100 + 60 * i + y);
        ASSERT_TRUE(one.r == rgba.r && one.g == rgba.g && one.b == rgba.b)
            << "size " << i << " at " << x << "," << y << ": " << one << " against " << rgba;
      }
  // Two blank quads would also match, so this checks that the ramp really appears: coverage is
  // about 8 at the left and 240 near the right.
  EXPECT_NE(At(picture, 20 + W - 2, 100 + 1).r, At(picture, 20 + 1, 100 + 1).r) << "the ramp shows";

  // A Texture that held coverage and gets a colour picture shows its colours, not white.
  engine::Image red(1, 1, 3);
  red.pixels = {255, 0, 0};
  ui.quads[1].texture->SetImage(red);
  // The tint is taken off so the texture's own colour can be compared exactly.
  ui.quads[1].color = glm::vec4(1.0f);
  picture = Frame();
  const Rgb shown = At(picture, 25, 103);
  EXPECT_EQ(shown.r, 255) << shown;
  EXPECT_EQ(shown.g, 0) << shown;
  EXPECT_EQ(shown.b, 0) << shown;
}

// A picture made for its size on screen (a text) has no mip levels: drawn 1:1 it is the same as
// one with levels, and shrunk it samples its own pixels, not their mean.
TEST_F(GlRendererTest, APictureWithoutMipLevelsDrawsAlikeAtItsOwnSize) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  engine::Image stripes(16, 16, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) *stripes.Pixel(x, y) = x % 2 == 0 ? 255 : 0;
  const auto quad = [&](float x, float y, float size, bool levels) {
    engine::UiQuad q = Rect(x, y, size, size);
    q.texture = std::make_shared<engine::Texture>(stripes);
    q.texture->mipmaps = levels;
    return q;
  };
  ui.quads = {quad(20, 20, 16, true), quad(60, 20, 16, false), quad(20, 60, 3, true), quad(60, 60, 3, false)};
  const engine::Image picture = Frame();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(picture, 20 + x, 20 + y).r, At(picture, 60 + x, 20 + y).r);
  EXPECT_NEAR(At(picture, 20.5f, 60.5f).r, 128, 40);
  const int shrunk = At(picture, 60.5f, 60.5f).r;
  EXPECT_TRUE(shrunk < 60 || shrunk > 196) << shrunk;
}

TEST_F(GlRendererTest, SmoothTexturesShrinkToTheirMeanColourAtEverySize) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  // Black and white stripes one texel wide; shown far smaller than they are, only a complete
  // chain of mip levels gives their mean, odd sizes included (an incomplete one samples black).
  std::vector<engine::UiQuad> quads;
  // A square power of two, two odd sides, a long flat one and a single column: halving rounds
  // differently in each.
  const int sizes[][2] = {{64, 64}, {65, 33}, {200, 7}, {1, 40}};
  for (int i = 0; i < 4; ++i) {
    const auto [w, h] = sizes[i];
    engine::Image image(w, h, 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = image.Pixel(x, y);
        // White needs an even x and an even y, about a quarter of the texels, so 64 x 64 has a
        // mean of 255 / 4 = 64. The single column is white in every second row, a mean of about
        // 128. The limits of 60 and 196 below let both through but neither black nor white.
        const std::uint8_t v = ((x + y) % 2 == 0 || w == 1) && y % 2 == 0 ? 255 : 0;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
    // Four pixels across for up to 200 texels, so drawing has to reach for the small levels.
    engine::UiQuad q = Rect(20.0f + 40.0f * i, 20, 4, 4);
    q.texture = std::make_shared<engine::Texture>(image);
    quads.push_back(q);
    // The same picture kept for its readers: its levels are made in a copy, not in its pixels.
    q = Rect(20.0f + 40.0f * i, 60, 4, 4);
    q.texture = std::make_shared<engine::Texture>(image);
    q.texture->keepPixels = true;
    quads.push_back(q);
  }
  ui.quads = quads;
  engine::Image picture = Frame();
  for (int i = 0; i < 4; ++i) {
    const Rgb mean = At(picture, 22.0f + 40.0f * i, 22), kept = At(picture, 22.0f + 40.0f * i, 62);
    EXPECT_GT(mean.r, 60) << sizes[i][0] << "x" << sizes[i][1] << " " << mean;
    EXPECT_LT(mean.r, 196) << sizes[i][0] << "x" << sizes[i][1] << " " << mean;
    EXPECT_EQ(kept.r, mean.r) << sizes[i][0] << "x" << sizes[i][1];
    // Each size adds two quads, so the kept one is at 2 * i + 1. The list copied into the UI
    // shares its textures, so this is the one that was drawn.
    const engine::Image& keptImage = quads[2 * i + 1].texture->image();
    const int w = keptImage.width;
    for (int y = 0; y < keptImage.height; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t v = ((x + y) % 2 == 0 || w == 1) && y % 2 == 0 ? 255 : 0;
        ASSERT_EQ(keptImage.Pixel(x, y)[0], v) << "kept pixels changed at " << x << "," << y;
      }
  }
}

TEST_F(GlRendererTest, PicturesLeftToTheirFirstReaderArePaintedOneAFrameWhileTheirSceneIsHeld) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});
  std::vector<engine::TexturePtr> pictures;
  // The painter runs when the picture is first needed, and paintsOnFirstUse turns false after
  // that.
  for (int i = 0; i < 3; ++i)
    pictures.push_back(engine::Texture::PaintOnFirstUse([] { return engine::Image(16, 16, 4); }));
  engine.scenes().Register("Next", [&](engine::Scene& s) {
    s.CreateObject("Next Camera").AddComponent<engine::Camera>();
    for (const engine::TexturePtr& picture : pictures) {
      engine::Material material;
      material.texture = picture;
      s.CreateObject("Sign").AddComponent<engine::MeshRenderer>(engine::MakeBox({1, 1, 1}), material);
    }
  });
  auto load = engine.scenes().LoadSceneAsync("Next");
  // Holds the finished scene back, so any painting seen below happens before it is shown.
  load->allowSceneActivation = false;
  auto painted = [&] {
    return std::count_if(pictures.begin(), pictures.end(),
                         [](const auto& p) { return !p->paintsOnFirstUse(); });
  };
  Frame();  // builds the scene
  // Counted after the frame that builds the scene, so the limit applies to the preparing frames
  // alone.
  long before = painted();
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    // One painting a frame at most keeps the scene on screen smooth; the check after the loop
    // demands that three frames are enough for three pictures.
    EXPECT_LE(painted() - before, 1) << "frame " << frame;
    before = painted();
  }
  EXPECT_EQ(painted(), 3);
  // Uploading may lag behind painting, so a few more frames pass before the versions are compared;
  // equal versions mean the GPU has the current picture.
  for (int i = 0; i < 3; ++i) Frame();
  for (const engine::TexturePtr& picture : pictures) EXPECT_EQ(picture->gpuVersion, picture->version());
}

TEST_F(GlRendererTest, AHeldSceneGetsItsPicturesOnTheGpuWithoutShowingBeforeItsActivation) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});  // the scene on screen: red
  // Painted away from the frame loop, so the upload has to wait until the image is there.
  engine::TexturePtr picture = engine::Texture::PaintInBackground([] {
    engine::Image image(64, 64, 4);
    std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{200});
    return image;
  });
  engine::MeshPtr box = engine::MakeBox({1, 1, 1});
  engine.scenes().Register("Next", [&](engine::Scene& s) {
    auto& cam = s.CreateObject("Next Camera");
    cam.transform().SetPosition({0, 0, -5});
    cam.AddComponent<engine::Camera>().backgroundColor = {0, 0, 1, 1};  // the next one: blue
    engine::Material material;
    material.texture = picture;
    s.CreateObject("Box").AddComponent<engine::MeshRenderer>(box, material);
  });
  auto load = engine.scenes().LoadSceneAsync("Next");
  load->allowSceneActivation = false;
  // A fade-out's worth of frames: all of it goes up, none of it shows.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(At(Frame(), Width / 2.0f, 5).r, 255);
  // An id of 0 means nothing was made on the GPU yet. The held scene has not been drawn, so these
  // can only come from its preparation.
  EXPECT_NE(picture->gpuId, 0u);
  EXPECT_EQ(picture->gpuVersion, picture->version());
  EXPECT_NE(box->gpuId, 0u);

  load->allowSceneActivation = true;
  Frame();
  // With the first scene's objects off, just the next scene's blue camera is left to draw. The
  // sample near the bottom edge misses the box in the middle.
  for (engine::GameObject* root : scene->GetRootGameObjects()) root->SetActive(false);
  const Rgb shown = At(Frame(), Width / 2.0f, 5);
  EXPECT_EQ(shown.b, 255) << shown;
}

// Without a budget (a run on the manual clock, where no player watches the frames) how soon a
// worker paints decides nothing: a held scene shows in the same frame whether its picture was
// painted long before or is still being painted when the scene is got ready. (Taken a frame
// later, as real frames do, a busy machine would shift everything that follows.)
TEST_F(GlRendererTest, WithoutABudgetAHeldSceneShowsInTheSameFrameHoweverLateItsPictureIsPainted) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});
  ASSERT_FALSE(engine.preparation().limited());
  // Tells the painter, from the first frame in which the next scene is held, to start.
  struct OnHeld : engine::Component {
    std::function<void()> started;
    void LateUpdate() override {
      if (started && !engine::Engine::Current().scenes().HeldScenes().empty()) std::exchange(started, {})();
    }
  };
  OnHeld& onHeld = Object("OnHeld").AddComponent<OnHeld>();
  std::mutex mutex;
  std::condition_variable changed;
  bool go = false;
  const auto slowPicture = [&] {
    return engine::Texture::PaintInBackground([&] {
      {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return go; });  // a hang's safety net
      }
      // Some real work after the start: the frame's preparation is further along by then.
      engine::Image image(256, 256, 4);
      std::uint32_t value = 1;
      for (int round = 0; round < 200; ++round)
        for (std::uint8_t& p : image.pixels) p = static_cast<std::uint8_t>(value = value * 1664525u + 1013904223u);
      return image;
    });
  };
  const auto framesToShow = [&](const char* name, engine::TexturePtr picture) {
    engine.scenes().Register(name, [picture](engine::Scene& s) {
      auto& cam = s.CreateObject("Camera");
      cam.transform().SetPosition({0, 0, -5});
      cam.AddComponent<engine::Camera>().backgroundColor = {0, 0, 1, 1};
      engine::Material material;
      material.texture = picture;
      s.CreateObject("Box").AddComponent<engine::MeshRenderer>(engine::MakeBox({1, 1, 1}), material);
    });
    auto load = engine.scenes().LoadSceneAsync(name);  // allowed at once: it waits for the renderer
    int frames = 0;
    while (!load->isDone() && frames < 60) {
      Frame();
      ++frames;
    }
    return frames;
  };
  engine::Image painted(256, 256, 4);
  const int early = framesToShow("Painted", std::make_shared<engine::Texture>(std::move(painted)));
  onHeld.started = [&] {
    std::lock_guard lock(mutex);
    go = true;
    changed.notify_all();
  };
  engine::TexturePtr late = slowPicture();
  const int slow = framesToShow("Late", late);
  EXPECT_TRUE(go) << "the painter was never told to start";
  EXPECT_EQ(slow, early);
  EXPECT_EQ(late->gpuVersion, late->version());
}

TEST_F(GlRendererTest, ALookKeptForPreparationGoesUpWithItsHeldSceneAndNeverShows) {
  MakeCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});
  engine::Image white(16, 16, 3);
  std::fill(white.pixels.begin(), white.pixels.end(), std::uint8_t{255});
  engine::TexturePtr picture = std::make_shared<engine::Texture>(std::move(white));
  engine::MeshPtr ball = engine::MakeSphere(1.0f, 16, 8);
  // Filled in when the scene is built during a frame, so it must not be used before then.
  engine::MeshRenderer* look = nullptr;
  engine.scenes().Register("Next", [&](engine::Scene& s) {
    auto& cam = s.CreateObject("Next Camera");
    cam.transform().SetPosition({0, 0, -5});
    cam.AddComponent<engine::Camera>().backgroundColor = {0, 0, 1, 1};
    engine::Material material;
    material.texture = picture;
    // Green over a white picture gives pure green, which neither the red nor the blue background
    // contains.
    material.color = {0, 1, 0, 1};
    // Right in front of the camera, filling the middle of the screen if it were drawn.
    look = &s.CreateObject("BallLook").AddComponent<engine::MeshRenderer>(ball, material);
    look->castShadow = true;
    look->preparationOnly = true;
  });
  auto load = engine.scenes().LoadSceneAsync("Next");
  load->allowSceneActivation = false;
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_NE(picture->gpuId, 0u) << "its picture went up while the scene was held";
  EXPECT_NE(ball->gpuId, 0u);

  load->allowSceneActivation = true;
  Frame();
  for (engine::GameObject* root : scene->GetRootGameObjects()) root->SetActive(false);
  const Rgb middle = At(Frame(), Width / 2.0f, Height / 2.0f);
  EXPECT_EQ(middle.g, 0) << "kept for preparation, never drawn: " << middle;
  EXPECT_EQ(middle.b, 255) << middle;
  // The same object without the mark is what a thrown ball is: it shows.
  look->preparationOnly = false;
  EXPECT_GT(At(Frame(), Width / 2.0f, Height / 2.0f).g, 100);
}

TEST_F(GlRendererTest, AHeldScenesSmoothPictureGoesUpInStepsAndShowsWithAllItsLevels) {
  // Stripes one texel wide on a box seen small: only the complete chain of levels shows them as
  // the same grey as a picture uploaded whole at its first draw.
  const auto stripes = [] {
    engine::Image image(256, 256, 4);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        std::uint8_t* p = image.Pixel(x, y);
        p[0] = p[1] = p[2] = x % 2 == 0 ? 255 : 0;
        p[3] = 255;
      }
    return image;
  };
  // Both scenes come from this one function, so their pictures may be compared byte for byte.
  const auto build = [](engine::Scene& s, const engine::TexturePtr& picture) {
    auto& cam = s.CreateObject("Camera");
    cam.transform().SetPosition({0, 0, -5});
    cam.AddComponent<engine::Camera>().backgroundColor = {0, 0, 0, 1};
    engine::Material material;
    material.texture = picture;
    material.unlit = true;
    s.CreateObject("Box").AddComponent<engine::MeshRenderer>(engine::MakeBox({1, 1, 1}), material);
  };
  build(*scene, std::make_shared<engine::Texture>(stripes()));
  const engine::Image expected = Frame();
  // The reference scene is switched off, or its box would stand in for the held one in the last
  // comparison.
  for (engine::GameObject* root : scene->GetRootGameObjects()) root->SetActive(false);

  engine::TexturePtr held = std::make_shared<engine::Texture>(stripes());
  engine.scenes().Register("Next", [&](engine::Scene& s) { build(s, held); });
  auto load = engine.scenes().LoadSceneAsync("Next");  // allowed at once: it waits for the renderer
  bool halfway = false;
  // The limit on frames makes a load that never finishes fail at the assertion below and not hang
  // the test.
  for (int i = 0; i < 10 && !load->isDone(); ++i) {
    Frame();
    // True when the picture itself is up but its CPU pixels are still there, that is, while the
    // rest of its levels are still to go.
    halfway |= held->gpuVersion == held->version() && !held->image().pixels.empty();
  }
  ASSERT_TRUE(load->isDone());
  EXPECT_TRUE(halfway) << "the picture and its levels went up in one step";
  EXPECT_TRUE(held->image().pixels.empty()) << "the CPU copy is let go once all of it is up";
  EXPECT_EQ(Frame().pixels, expected.pixels);
}

TEST_F(GlRendererTest, AHeldScenesUiPicturesGoUpBeforeItShowsAndItWaitsForItsUiToBeLaidOut) {
  engine::UiDrawList heldUi;
  bool laidOut = false;
  // A null list means the UI is not laid out yet, and the load has to wait for it.
  renderer().SetHeldUiSource([&]() -> const engine::UiDrawList* { return laidOut ? &heldUi : nullptr; });
  engine::Image image(32, 32, 4);
  std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{180});
  engine::UiQuad quad = Rect(10, 10, 32, 32);
  quad.texture = std::make_shared<engine::Texture>(image);
  heldUi.quads = {quad};
  engine.scenes().Register("Next",
                           [](engine::Scene& s) { s.CreateObject("Camera").AddComponent<engine::Camera>(); });
  auto load = engine.scenes().LoadSceneAsync("Next");  // allowed at once
  // Activation is allowed and there is little to load, so what keeps the scene back is the missing
  // UI list.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(load->isDone()) << "shown before its UI was laid out";
  laidOut = true;
  for (int i = 0; i < 5 && !load->isDone(); ++i) Frame();
  EXPECT_TRUE(load->isDone());
  // The quad shares its texture with the held list, which is never made the visible UI, so the
  // upload must come from preparation.
  EXPECT_EQ(quad.texture->gpuVersion, quad.texture->version()) << "its UI's picture left to its first frame";
  // The lambda refers to locals of this test, and the renderer lives on after it.
  renderer().SetHeldUiSource(nullptr);
}
