#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

// The desktop renderer: an OpenGL 3.3 core context on the host's window. Meshes and textures
// go to the GPU the first time they are drawn. Each frame is drawn into an off-screen buffer
// (4× multisampled when the driver allows), shown by Present and readable by Capture until the
// next frame is drawn.
class GlRenderer final : public Renderer {
 public:
  struct Stats {
    int cameras = 0;
    int drawCalls = 0;
    int uiBatches = 0;
  };

  // Null with the reason when the window gives no GL 3.3 core context or the shaders fail.
  // The window must have been created with SDL_WINDOW_OPENGL and the GL attributes set.
  static std::unique_ptr<GlRenderer> Create(SDL_Window* window, std::string& error, int samples = 4);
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
  bool Capture(Image& out) override;
  // Waits until the GPU has finished everything submitted (benchmarks).
  void Finish();
  void SetVSync(bool on);
  const Stats& lastFrameStats() const { return stats_; }

 private:
  struct State;
  bool MakeCurrent();

  SDL_Window* window_;
  void* context_;  // SDL_GLContext, deleted last
  std::unique_ptr<State> state_;
  Stats stats_;
  unsigned frame_ = 0;
};

}  // namespace engine
