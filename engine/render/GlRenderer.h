#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// The desktop renderer: an OpenGL 3.3 core context on the host's window. Meshes and textures
// go to the GPU the first time they are drawn. Without multisampling, and when the window has a
// depth buffer, each frame is drawn straight into the window's back buffer, shown by Present and
// readable by Capture until then. Otherwise it is drawn into an off-screen buffer (multisampled
// when asked and the driver allows), copied to the window by Present and readable by Capture
// until the next frame is drawn. Render waits until the frame presented before it is complete,
// so no more than one frame is ever queued in the driver.
class GlRenderer final : public Renderer {
 public:
  struct Stats {
    int cameras = 0;
    int drawCalls = 0;
    int uiBatches = 0;
    long meshIndices = 0;  // of the cameras' meshes
    int fromStill = 0;  // cameras whose picture started from what never moves, drawn before
    bool unchanged = false;  // the same plain picture as the frame on the screen: not drawn again
  };

  // Multisampling picked by the renderer: none on a software rasteriser, where it costs more
  // than a third of every frame, 4× on a GPU.
  static constexpr int AutoSamples = -1;
  static int AutoSamplesFor(const std::string& glRendererName);

  // Null with the reason when the window gives no GL 3.3 core context or the shaders fail.
  // The window must have been created with SDL_WINDOW_OPENGL and the GL attributes set.
  static std::unique_ptr<GlRenderer> Create(SDL_Window* window, std::string& error,
                                            int samples = AutoSamples);
  // Only Create makes one (it needs the context first).
  struct Token {
   private:
    friend class GlRenderer;
    Token() = default;
  };
  GlRenderer(Token, SDL_Window* window, void* context);
  ~GlRenderer() override;

  void Render() override;
  void Present() override;
  // Its pictures and meshes on the GPU and drawn once out of sight (see gl::ScenePreparer).
  bool ReadyToShow(const Scene& held) const override;
  bool Capture(Image& out) override;
  // Waits until the GPU has finished everything submitted (benchmarks).
  void Finish();
  void SetVSync(bool on);
  const Stats& lastFrameStats() const { return stats_; }
  // Samples per pixel of the frame buffer (0: none), and the driver's name for the GL renderer.
  int samples() const;
  // Frames go straight into the window (see above).
  bool drawsIntoWindow() const;
  const std::string& glRendererName() const { return glRendererName_; }

 private:
  struct State;
  bool MakeCurrent();
  void WaitForPresentedFrame();
  static int NoteExposed(void* renderer, SDL_Event* event);

  SDL_Window* window_;
  void* context_;  // SDL_GLContext, deleted last
  std::unique_ptr<State> state_;
  Stats stats_;
  unsigned frame_ = 0;
  // The window was uncovered or shown again: whatever it showed is gone, so the next frame is
  // drawn and shown even when it is the same plain picture.
  std::atomic<bool> exposed_{false};
  std::string glRendererName_;
};

}  // namespace engine
