#include "engine/render/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlDriverResidency.h"
#include "engine/render/GlFrameTarget.h"
#include "engine/render/GlMeshCache.h"
#include "engine/render/GlScenePass.h"
#include "engine/render/GlScenePreparer.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/GlUiPass.h"
#include "engine/render/GlWindowCopy.h"
#include "engine/render/SceneContents.h"
#include "engine/render/UiDrawList.h"

namespace engine {

struct GlRenderer::State {
  explicit State(int samples) : target(samples), upcoming(samples) {}
  gl::FrameTarget target;
  gl::MeshCache meshes;
  gl::TextureCache textures;
  gl::ScenePass scene;
  gl::UiPass ui;
  gl::WindowCopy copy;
  gl::ScenePreparer upcoming;
  // Frames are drawn straight into the window's back buffer (no multisampling, and the window
  // has a depth buffer): no copy pass, no frame target. The frame is readable until it is shown.
  bool direct = false;
  bool backHoldsFrame = false;  // the back buffer holds the last frame drawn (not yet shown)
  // Marks the end of the last presented frame; the next frame starts only once it has passed.
  GLsync presented = nullptr;
  // The last frame drawn when it was plain colour only (no camera, no picture): while the next
  // frames are the same, the launch's black layer for one, they are neither drawn nor shown again.
  std::optional<std::vector<UiQuad>> shownPlain;
  glm::ivec2 shownSize{0, 0};
  bool drawn = false;  // this frame's picture waits to be shown
};

namespace {
bool SameQuad(const UiQuad& a, const UiQuad& b) {
  for (int i = 0; i < 4; ++i)
    if (a.corners[i] != b.corners[i] || a.uv[i] != b.uv[i]) return false;
  return a.color == b.color && a.texture == b.texture && a.clip == b.clip;
}

bool SameQuads(const std::vector<UiQuad>& a, const std::vector<UiQuad>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameQuad);
}

// Plain colour quads only: their geometry and colour are the whole picture.
bool PlainColour(const std::vector<UiQuad>& quads) {
  return std::none_of(quads.begin(), quads.end(), [](const UiQuad& q) { return q.texture != nullptr; });
}

// The window's own framebuffer has a depth buffer to draw the scene with.
bool WindowHasDepth() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint type = GL_NONE, bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_NONE) return false;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
  return bits >= 16;
}

// A still picture is taken from the window and blitted back into it: the driver builds what it
// blits with at its first blit between two formats, which is done here on one pixel rather than
// in a stage's first frames.
void WarmUpBlitsWithWindow() {
  gl::TextureName pixel = gl::MakeTexture();
  glBindTexture(GL_TEXTURE_2D, pixel.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl::Framebuffer from = gl::MakeFramebuffer();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from.id());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pixel.id(), 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, from.id());
  glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws what every frame draws (a blended UI quad; without direct drawing the resolve and the
// copy to the window too) once, into the window's back buffer, which no swap shows and the first
// frame overwrites, and into the frame target, made here at the window's size, where frames go
// through one: a software rasteriser compiles a shader variant for each state at its first draw
// and touches the buffers' memory at their first use, which would otherwise hold the first frame
// up by tens of milliseconds. Returns a fence behind the drawing: the rasteriser's threads
// finish it while the game starts, and the first frame waits for it.
GLsync WarmUp(SDL_Window* window, bool direct, gl::UiPass& ui, const gl::WindowCopy& copy,
              gl::TextureCache& textures, gl::FrameTarget& warm) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (direct) {
    WarmUpBlitsWithWindow();
  } else {
    if (!warm.Prepare(w, h)) return nullptr;
    warm.BindForDrawing();
  }
  glViewport(0, 0, w, h);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  UiDrawList list;
  UiQuad quad;
  quad.corners[0] = {0.0f, 0.0f};
  quad.corners[1] = {0.0f, static_cast<float>(h)};
  quad.corners[2] = {static_cast<float>(w), static_cast<float>(h)};
  quad.corners[3] = {static_cast<float>(w), 0.0f};
  quad.color = {0.0f, 0.0f, 0.0f, 0.5f};
  list.quads.push_back(quad);
  ui.Draw(list, glm::vec2(w, h), {w, h}, textures);
  if (!direct) {
    warm.Resolve();
    copy.Draw(warm);
  }
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();  // under way now, not at the first frame's wait
  return done;
}
}  // namespace

int GlRenderer::AutoSamplesFor(const std::string& name) {
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (name.find(software) != std::string::npos) return 0;
  return 4;
}

int GlRenderer::samples() const {
  return state_ ? state_->target.samples() : 0;
}

bool GlRenderer::drawsIntoWindow() const {
  return state_ && state_->direct;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(SDL_Window* window, std::string& error, int samples) {
  if (!window) {
    error = "no window to draw into";
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("cannot create a GL context: ") + SDL_GetError();
    return nullptr;
  }
  KeepGlDriverLoaded();
  auto renderer = std::make_unique<GlRenderer>(Token{}, window, context);
#ifndef __EMSCRIPTEN__
  // epoxy reports 33 for 3.3; ES or older desktop GL lacks what the shaders need. (The browser
  // build asks for WebGL 2, OpenGL ES 3.0, and gets it or no context at all.)
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 core is not available (got version " + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
#endif
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer->glRendererName_ = name ? name : "";
  if (samples < 0) samples = AutoSamplesFor(renderer->glRendererName_);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  renderer->state_ = std::make_unique<State>(std::clamp(samples, 0, std::max(maxSamples, 0)));
  renderer->state_->direct = renderer->state_->target.samples() == 0 && WindowHasDepth();
  if (!renderer->state_->scene.Init(error) || !renderer->state_->ui.Init(error) ||
      !renderer->state_->copy.Init(error)) {
    error = "shader build failed: " + error;
    return nullptr;
  }
  // Every program is built: the compiler's own tables (Mesa keeps its library of built-in
  // functions, megabytes, for as long as a context may compile) can go. A later compile would
  // make them again.
  glReleaseShaderCompiler();
  State& s = *renderer->state_;
  // The first frame waits for the warm-up as for a presented frame.
  s.presented = WarmUp(window, s.direct, s.ui, s.copy, s.textures, s.target);
  return renderer;
}

GlRenderer::GlRenderer(Token, SDL_Window* window, void* context) : window_(window), context_(context) {
  SDL_AddEventWatch(&GlRenderer::NoteExposed, this);
}

GlRenderer::~GlRenderer() {
  SDL_DelEventWatch(&GlRenderer::NoteExposed, this);
  // GL objects go while their context is current, then the context itself.
  if (MakeCurrent()) {
    if (state_ && state_->presented) glDeleteSync(state_->presented);
    state_.reset();
  }
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

int GlRenderer::NoteExposed(void* renderer, SDL_Event* event) {
  auto& self = *static_cast<GlRenderer*>(renderer);
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED &&
      event->window.windowID == SDL_GetWindowID(self.window_))
    self.exposed_ = true;
  return 0;
}

bool GlRenderer::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() == context_) return true;
  if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0) return true;
  Log::Error(std::string("cannot make the GL context current: ") + SDL_GetError());
  return false;
}

void GlRenderer::SetVSync(bool on) {
  if (MakeCurrent()) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void GlRenderer::Render() {
  if (!state_ || !MakeCurrent()) return;
  int fbWidth = 0, fbHeight = 0;
  SDL_GL_GetDrawableSize(window_, &fbWidth, &fbHeight);
  State& s = *state_;
  WaitForPresentedFrame();
  if (!s.direct && !s.target.Prepare(fbWidth, fbHeight)) return;

  // Cameras and the UI think in Screen's pixels; the drawable may be denser (HiDPI) or not yet
  // caught up with a resize.
  const glm::vec2 screen(std::max(Screen::width(), 1), std::max(Screen::height(), 1));
  const glm::vec2 scale(fbWidth / screen.x, fbHeight / screen.y);
  const auto viewportOf = [&](const Camera& camera) {
    const glm::vec4 r = camera.pixelRect();
    const int x0 = static_cast<int>(std::lround(r.x * scale.x)),
              y0 = static_cast<int>(std::lround(r.y * scale.y));
    const int x1 = static_cast<int>(std::lround((r.x + r.z) * scale.x));
    const int y1 = static_cast<int>(std::lround((r.y + r.w) * scale.y));
    return glm::ivec4(x0, y0, x1 - x0, y1 - y0);
  };
  const glm::ivec4 whole(0, 0, fbWidth, fbHeight);

  const SceneContents contents = SceneContents::Collect();
  // The scene that comes next, while this one still shows; textures and meshes of destroyed
  // objects leave the GPU about once a second.
  const auto PrepareAndSweep = [&] {
    const gl::ScenePreparer::HeldUi heldUi{HasHeldUiSource(), HeldUi(), screen};
    s.upcoming.Step(s.meshes, s.textures, s.scene, s.ui, heldUi, {fbWidth, fbHeight}, s.direct);
    if (++frame_ % 30 == 0) {
      s.textures.Sweep();
      s.meshes.Sweep();
    }
  };
  const UiDrawList* ui = CurrentUi();
  const UiDrawList* overlay = CurrentOverlay();
  static const std::vector<UiQuad> none;
  const std::vector<UiQuad>& uiQuads = ui ? ui->quads : none;
  const bool plain = contents.cameras.empty() && (!overlay || overlay->quads.empty()) && PlainColour(uiQuads);
  stats_ = Stats{};
  if (!drawing()) {
    PrepareAndSweep();  // the next scene is got ready all the same
    return;
  }
  const bool exposed = exposed_.exchange(false);
  if (plain && !exposed && s.shownPlain && s.shownSize == glm::ivec2(fbWidth, fbHeight) &&
      SameQuads(*s.shownPlain, uiQuads)) {
    // The window already shows this frame, and the target still holds it for Capture (drawn
    // straight into the window, Capture draws it again).
    stats_.unchanged = true;
    PrepareAndSweep();
    return;
  }
  if (plain)
    s.shownPlain = uiQuads;
  else
    s.shownPlain.reset();
  s.shownSize = {fbWidth, fbHeight};
  // Drawn into the window, the next scene's warm-up goes first: the frame covers it.
  if (s.direct) PrepareAndSweep();
  s.drawn = true;
  if (s.direct)
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  else
    s.target.BindForDrawing();
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbWidth, fbHeight);
  glDepthMask(GL_TRUE);
  // A first camera that fills the frame with its colour clears it itself; clearing twice costs
  // a pass over every pixel on a software rasteriser.
  const bool firstCameraClears = !contents.cameras.empty() &&
                                 contents.cameras.front()->clearFlags == Camera::ClearFlags::SolidColor &&
                                 viewportOf(*contents.cameras.front()) == whole;
  if (!firstCameraClears) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  for (const Camera* camera : contents.cameras) {
    const glm::ivec4 viewport = viewportOf(*camera);
    if (viewport.z <= 0 || viewport.w <= 0) continue;
    s.scene.DrawCamera(*camera, contents, viewport, viewport == whole, s.meshes, s.textures, true,
                       {fbWidth, fbHeight});
    ++stats_.cameras;
    stats_.drawCalls += s.scene.lastDrawCalls();
    stats_.meshIndices += s.scene.lastIndices();
    stats_.fromStill += s.scene.lastDrawnFromStill();
  }
  s.scene.ReleaseUnusedStills();
  if (ui) {
    s.ui.Draw(*ui, screen, {fbWidth, fbHeight}, s.textures);
    stats_.uiBatches = static_cast<int>(s.ui.lastBatchCount());
    stats_.drawCalls += stats_.uiBatches;
  }
  if (overlay && !overlay->quads.empty()) s.ui.Draw(*overlay, screen, {fbWidth, fbHeight}, s.textures);
  if (s.direct)
    s.backHoldsFrame = true;
  else
    s.target.Resolve();
  if (!s.direct) PrepareAndSweep();
}

bool GlRenderer::ReadyToShow(const Scene& held) const {
  return !state_ || state_->upcoming.Ready(held);
}

void GlRenderer::Present() {
  if (!state_ || !state_->drawn || !MakeCurrent()) return;
  state_->drawn = false;
  if (!state_->direct) state_->copy.Draw(state_->target);
  SDL_GL_SwapWindow(window_);
  state_->backHoldsFrame = false;  // what the back buffer holds after a swap is undefined
  if (!state_->presented) state_->presented = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlRenderer::WaitForPresentedFrame() {
  // At most one frame is with the driver: a frame's input is read and its picture drawn only
  // once the one before it is on the screen, so what the player sees lags by one frame at most.
  // Without this, a driver whose swap does not wait (a software rasteriser on an off-screen or
  // composited surface) lets the loop queue frame after frame, each holding its commands,
  // vertex data and the pictures it samples until it is drawn: on llvmpipe over ten megabytes.
  GLsync& presented = state_->presented;
  if (!presented) return;
#ifdef __EMSCRIPTEN__
  // The browser hands frames to the screen at its own pace and WebGL may not wait on a fence.
  glDeleteSync(presented);
  presented = nullptr;
  return;
#endif
  constexpr GLuint64 Patience = 1'000'000'000;  // 1 s: a driver that never signals costs no hang
  glClientWaitSync(presented, GL_SYNC_FLUSH_COMMANDS_BIT, Patience);
  glDeleteSync(presented);
  presented = nullptr;
}

bool GlRenderer::Capture(Image& out) {
  out = Image();
  if (!state_ || !MakeCurrent()) return false;
  State& s = *state_;
  if (!s.direct) return s.target.Read(out);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (!s.backHoldsFrame && s.shownPlain && s.shownSize == glm::ivec2(w, h)) {
    // A plain frame left as it was on the screen: drawn again into the back buffer to be read.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const UiDrawList plain{*s.shownPlain};
    const glm::vec2 screen(std::max(Screen::width(), 1), std::max(Screen::height(), 1));
    s.ui.Draw(plain, screen, {w, h}, s.textures);
    s.backHoldsFrame = true;
  }
  // Once shown, a frame drawn straight into the window is gone from its buffer.
  if (!s.backHoldsFrame || s.shownSize != glm::ivec2(w, h)) return false;
  out = gl::ReadPixels(0, GL_BACK, w, h);
  return true;
}

void GlRenderer::Finish() {
  if (state_ && MakeCurrent()) glFinish();
}

}  // namespace engine
