#include "app/Host.h"

#include "app/WindowIcon.h"
#ifdef __EMSCRIPTEN__
#include "app/BrowserLoop.h"
#endif

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/SdlEventPump.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonReader.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/ScreenSize.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/sdk/SdkRuntime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontLibrary.h"

namespace app {
namespace {
std::unique_ptr<engine::Clock> MakeClock(const AppOptions& o) {
  if (o.manualClock()) {
    return o.clockStart ? std::make_unique<engine::ManualClock>(*o.clockStart)
                        : std::make_unique<engine::ManualClock>(engine::RealClock().LocalNow());
  }
  return std::make_unique<engine::RealClock>(o.clockStart);
}

engine::Device MakeDevice(const AppOptions& o) {
  engine::Device device = engine::Device::Detect();
  if (auto lang = engine::Device::ParseLanguageOption(o.lang)) device.SetLanguage(*lang);
  device.SetScreenSize(o.screenWidth, o.screenHeight);
  if (o.safeArea)
    device.SetSafeArea(
        engine::ScreenRect{static_cast<float>(o.safeArea->x), static_cast<float>(o.safeArea->y),
                           static_cast<float>(o.safeArea->width), static_cast<float>(o.safeArea->height)});
  return device;
}

engine::Folders MakeFolders(const AppOptions& o) {
  return engine::Folders::Detect(o.dataDir.empty() ? std::nullopt : std::optional<std::string>(o.dataDir));
}
}  // namespace

Host::Host(AppOptions options)
    : options_(std::move(options)), engine_(std::make_unique<engine::Engine>(MakeClock(options_))) {
  // Beside the window's opening: the title's texts need the fonts in the first frames.
  engine::FontLibrary::StartLoadingConfig();
  // Stop signals are ours to handle (StopSignals), in a window as well as headless.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  engine::Screen::Set(options_.screenWidth, options_.screenHeight);
  engine::Screen::SetDpi(engine::Screen::PhoneDpi(options_.screenWidth, options_.screenHeight));
  platform_ = &engine_->Adopt(std::make_unique<engine::PlatformServices>(
      MakeDevice(options_), MakeFolders(options_), engine_->jobs(),
      options_.headless ? engine::DurableWriter::Mode::Inline : engine::DurableWriter::Mode::Background));
  engine_->AddSystem(platform_->writer);
  // The first request comes in the first frame. libcurl loads on a worker from here, beside the
  // setup below, which loads no library: a library loading holds the dynamic loader's lock, and
  // the window's GL driver, the context and the renderer's first GL calls all wait for it when
  // they meet it (a context made beside it took twice as long).
  platform_->http.LoadInBackground();
  // One world for the whole run; every stage's balls, hoops and zones join it.
  physics_ = &engine_->Adopt(std::make_unique<engine::PhysicsWorld>());
  engine_->AddSystem(*physics_);
  ui_ = &engine_->Adopt(std::make_unique<engine::EventSystem>(*engine_));
  // The ad and consent SDKs keep their preference store next to the game's.
  sdks_ = &engine_->Adopt(
      std::make_unique<engine::sdk::SdkRuntime>(*engine_, platform_->folders.persistentData()));
  if (options_.fps > 0) engine_->FixFrameRate(options_.fps);
  std::stable_sort(options_.screenshots.begin(), options_.screenshots.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
}

Host::~Host() {
  engine_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Host::Prepare(std::string& error) {
  if (!options_.scriptFile.empty()) {
    std::ifstream in(options_.scriptFile);
    if (!in) {
      error = "cannot read the input script '" + options_.scriptFile + "'";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::ParsedScript parsed = engine::ParseInputScript(text.str());
    if (!parsed.ok()) {
      error = options_.scriptFile + ": " + parsed.error;
      return false;
    }
    engine::ScriptActions actions;
    actions.input = &engine_->input();
    actions.screenHeight = [] { return engine::Screen::height(); };
    actions.resize = [this](int w, int h) { Resize(w, h); };
    actions.locateUi = [this](const std::string& name) { return ui_->LocateActiveUi(name); };
    actions.applicationPause = [this](bool background) { engine_->NotifyApplicationPause(background); };
    actions.dump = [this](const std::string& file) {
      if (WriteStateDump(file)) HandOut(file);
    };
    actions.screenshot = [this](const std::string& file) {
      if (SaveScreenshot(file)) HandOut(file);
    };
    actions.close = [this] {
      // Through SDL's own quit event where there is a window, as the window manager's close does.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      if (!window_ || SDL_PushEvent(&quit) < 0) engine_->RequestQuit();
    };
    script_ = std::make_unique<engine::ScriptRunner>(std::move(parsed), std::move(actions));
  }
  if (!options_.frameStatsFile.empty()) {
    frameStats_ = std::make_unique<FrameStats>(options_.frameStatsFile, 1000.0 / engine_->frameRate());
    if (!frameStats_->Open(error)) return false;
  }
  if (!options_.headless && !window_ && !OpenWindow(error)) return false;
  SyncScreenSize();
  if (window_) {
    std::unique_ptr<engine::Renderer> gl = engine::GlRenderer::Create(window_, error, MultisampleChoice());
    if (!gl) return false;
    renderer_ = &engine_->Adopt(std::move(gl));
    // Frames a player sees: the next scene is got ready a few milliseconds a frame behind the
    // fade. On the manual clock nobody watches frames go by and the run must not depend on the
    // machine's speed, so there everything is prepared at the first chance.
    if (!options_.manualClock()) engine_->preparation().SetPerFrame(std::chrono::milliseconds(4));
  } else {
    renderer_ = &engine_->Adopt<engine::Renderer>(std::make_unique<engine::NullRenderer>());
  }
  engine_->AddSystem(*renderer_);
  renderer_->SetUiSource([this] { return &ui_->drawList(); });
  renderer_->SetHeldUiSource([this] { return ui_->heldDrawList(); });
  if (window_) {
    overlay_ = std::make_unique<FrameStatsOverlay>(ui_->fonts());
    renderer_->SetOverlaySource([this] { return &overlay_->drawList(engine::Screen::height()); });
    // Typing goes through SDL's text input (and the IME) only while a field has focus.
    ui_->textInputHook = [](bool active, const glm::vec4& r) {
      if (!active) {
        SDL_StopTextInput();
        return;
      }
      SDL_Rect rect{static_cast<int>(r.x), engine::Screen::height() - static_cast<int>(r.y + r.w),
                    static_cast<int>(r.z), static_cast<int>(r.w)};
      SDL_SetTextInputRect(&rect);
      SDL_StartTextInput();
    };
    SDL_StopTextInput();
  }
  // Headless runs record what would have sounded; a desktop without a sound device runs silent.
  audio_ = &engine_->Adopt(std::make_unique<engine::AudioService>(
      *engine_,
      options_.headless ? engine::AudioSystem::CreateRecording() : engine::AudioSystem::CreateForDevice()));
  return true;
}

int Host::MultisampleChoice() const {
  if (options_.msaa) return *options_.msaa;
  // The desktop build's own key in the settings file; absent or unreadable leaves it to the renderer.
  const std::string file =
      options_.settingsFile.empty() ? platform_->folders.assets() + "/settings.json" : options_.settingsFile;
  engine::JsonReader json;
  int samples = engine::GlRenderer::AutoSamples;
  if (auto text = engine::Files::ReadText(file);
      text && json.ParseObject(*text) && json.Read("MSAA", samples) &&
      (samples == 0 || samples == 2 || samples == 4 || samples == 8))
    return samples;
  return engine::GlRenderer::AutoSamples;
}

bool Host::OpenWindow(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2: OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Frames are drawn straight into the window, depth included (on a GPU, where they are
  // multisampled in buffers of the renderer's own, this depth buffer sits unused).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Brondel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.screenWidth,
                             options_.screenHeight, flags);
  if (!window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  SetWindowIcon(window_, platform_->folders.assets());
  return true;
}

void Host::SyncScreenSize() {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  engine::ApplyScreenSize(w, h);
}

void Host::Resize(int width, int height) {
  if (!window_) {
    engine::ApplyScreenSize(width, height);
    return;
  }
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowSize(window_, width, height);
  SyncScreenSize();
}

void Host::ToggleFullscreen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SyncScreenSize();
}

void Host::PresentFrame() {
  if (engine_->input().GetKeyDown(engine::Key::F11)) ToggleFullscreen();
  renderer_->Present();
}

void Host::TakeDueScreenshots() {
  const double now = engine::Time::Seconds(engine_->timeState().realNanos);
  while (nextScreenshot_ < options_.screenshots.size() &&
         options_.screenshots[nextScreenshot_].time <= now + 1e-9)
    SaveScreenshot(options_.screenshots[nextScreenshot_++].file);
}

bool Host::SaveScreenshot(const std::string& file) {
  if (renderer_->SaveScreenshot(file)) return true;
  // Logging is the game's to switch off; a screenshot asked for on the command line must not vanish silently.
  std::fprintf(stderr, "brondel: screenshot '%s' not taken%s\n", file.c_str(),
               window_ ? "" : " (no renderer in --headless)");
  return false;
}

void Host::BeginRun() {
  if (onStart) onStart();
  if (frameStats_) frameStats_->markedScene = statsMarkedScene;
  if (window_) {
    events_ = std::make_unique<engine::SdlEventPump>(*engine_);
    events_->onKeyDown = [this](int key) {
      if (key == SDLK_F3 && overlay_) overlay_->Toggle();
    };
  }
}

bool Host::RunOneFrame() {
  using Clock = std::chrono::steady_clock;
  engine::Engine& e = *engine_;
  if (e.quitRequested()) return false;
  const auto sinceMs = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  const auto frameStart = Clock::now();
  lastFrameStartNanos_ = std::chrono::nanoseconds(frameStart.time_since_epoch()).count();
  const bool measure = frameStats_ || (overlay_ && overlay_->visible());
  const std::int64_t cpuStart = measure ? ThreadCpuNanos() : 0;
  if (events_) events_->Poll();
  if (StopSignals::Received()) return false;
  double now;
  if (e.manualClock()) {
    now = e.AdvanceManualClock();
  } else {
    now = engine::Time::Seconds(e.clock().NowNanos());
  }
  if (script_) script_->Apply(now);
  SyncScreenSize();
  // A frame run only to get on is not drawn, unless something will look at it.
  renderer_->SetDrawing(!unseenFrame_ || (script_ && script_->waitsForFrame()) ||
                        (nextScreenshot_ < options_.screenshots.size() &&
                         options_.screenshots[nextScreenshot_].time <= now + 1e-9));
  e.RunFrame();
  // What this frame shows is read before it is shown: a frame drawn straight into the window
  // is gone from its buffer once presented.
  const auto readStart = Clock::now();
  const std::int64_t readCpuStart = measure ? ThreadCpuNanos() : 0;
  TakeDueScreenshots();
  if (script_) script_->AfterFrame();
  const std::int64_t readCpu = measure ? ThreadCpuNanos() - readCpuStart : 0;
  const auto presentStart = Clock::now();
  PresentFrame();
  if (measure) {
    const auto frameEnd = Clock::now();
    FrameSample f;
    f.frame = e.timeState().frameCount;
    f.gameTime = engine::Time::Seconds(e.timeState().gameNanos);
    f.sinceStart = static_cast<double>(std::chrono::nanoseconds(frameEnd.time_since_epoch()).count() -
                                       ProcessStartNanos()) /
                   1e6;
    // Screenshots and dumps are the run's, not the frame's.
    f.wallMs = sinceMs(frameStart, frameEnd) - sinceMs(readStart, presentStart);
    f.cpuMs = static_cast<double>(ThreadCpuNanos() - cpuStart - readCpu) / 1e6;
    f.renderMs = static_cast<double>(e.lastFrameCost().renderNanos) / 1e6;
    f.presentMs = sinceMs(presentStart, frameEnd);
    f.logicMs = std::max(0.0, f.wallMs - f.renderMs - f.presentMs);
    f.ballsInFlight = statsBallsInFlight ? statsBallsInFlight() : 0;
    if (const engine::Scene* active = e.scenes().GetActiveScene()) f.scene = active->name();
    if (frameStats_) frameStats_->Add(f);
    if (overlay_) overlay_->Add(f, 1000.0 / e.frameRate());
  }
  const double limit = options_.seconds;
  if (limit > 0 && engine::Time::Seconds(e.timeState().realNanos) + 1e-9 >= limit) return false;
  return !e.quitRequested();
}

bool Host::RunFramesFor(std::chrono::milliseconds budget) {
  const auto end = std::chrono::steady_clock::now() + budget;
  // Only the last frame shows: those before it go undrawn.
  unseenFrame_ = true;
  while (engine_->manualClock() && engine_->jobs().Count() == 0 && std::chrono::steady_clock::now() < end) {
    if (!RunOneFrame()) {
      unseenFrame_ = false;
      return false;
    }
  }
  unseenFrame_ = false;
  return RunOneFrame();
}

int Host::EndRun() {
  events_.reset();
  if (frameStats_) frameStats_->Finish();
  // The last save, while everything is still up: whatever the way out (the run's end, the
  // window closed, a stop signal), settings changed since the game last saved are kept. What
  // components store while they are torn down is saved by the store itself as it closes.
  platform_->prefs.Flush();
  if (!options_.dumpStateFile.empty()) {
    if (!WriteStateDump(options_.dumpStateFile)) return 1;
    HandOut(options_.dumpStateFile);
  }
  return 0;
}

void Host::HandOut([[maybe_unused]] const std::string& file) {
#ifdef __EMSCRIPTEN__
  // The page's files live in its memory: what a run writes for its caller goes to the page.
  HandOutToPage(file);
#endif
}

int Host::Run() {
  BeginRun();
  engine::Engine& e = *engine_;
  using Clock = std::chrono::steady_clock;
  auto nextFrame = Clock::now();
  while (RunOneFrame()) {
    // Pace real-clock runs to the frame rate. Manual-clock runs go as fast as they can, except
    // while a transfer is under way: the server answers in real time, and a run must not race
    // past the answer it is waiting for, so such a frame lasts its step (its own work counts
    // towards it) or until the transfer has news, whichever comes first.
    const auto frameStart = Clock::time_point(std::chrono::nanoseconds(lastFrameStartNanos_));
    const auto step = std::chrono::nanoseconds(engine::TimeState::NanosPerSecond / e.frameRate());
    if (e.manualClock()) {
      if (e.jobs().Count() > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(frameStart + step - Clock::now());
        if (left.count() > 0 && !platform_->http.WaitForActivity(static_cast<int>(left.count())))
          std::this_thread::sleep_until(frameStart + step);
      }
    } else {
      nextFrame += step;
      const auto current = Clock::now();
      if (nextFrame < current - std::chrono::milliseconds(100))
        nextFrame = current;  // fell behind: don't rush
      std::this_thread::sleep_until(nextFrame);
    }
  }
  return EndRun();
}

}  // namespace app
