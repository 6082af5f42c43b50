#pragma once

#include <glm/glm.hpp>

#include <cstddef>

#include "engine/render/GlFrameTarget.h"

namespace engine {
class Scene;
struct UiDrawList;
}  // namespace engine

namespace engine::gl {

class MeshCache;
class ScenePass;
class TextureCache;
class UiPass;

// Gets a scene that waits for its activation (built during a fade-out, say) ready to draw while
// the screen still shows the one before it: a few of its textures go to the GPU each frame, then
// its meshes, then it is drawn, a few meshes a frame, into a small hidden target, so that the driver builds
// the shader variants its states need (a software rasteriser compiles them at the first draw). Its first
// shown frame then costs what any of its frames costs. Nothing of this shows on screen. The work draws on the
// engine's preparation budget, shared with the UI writing the scene's texts, and the scene's activation waits
// until it is done.
class ScenePreparer {
 public:
  explicit ScenePreparer(int samples) : warm_(samples) {}
  // The held scene's UI: whether there is a source for it at all, its quads (null while not
  // laid out yet) and the screen size they are laid out for.
  struct HeldUi {
    bool expected = false;
    const UiDrawList* list = nullptr;
    glm::vec2 screen{0.0f};
  };
  // One slice of work on the first held scene, if there is one. With intoWindow its drawing goes
  // into the window's back buffer, before the caller's frame is drawn over it; otherwise into a
  // hidden target once the caller's frame is finished.
  void Step(MeshCache& meshes, TextureCache& textures, ScenePass& pass, UiPass& uiPass, const HeldUi& ui,
            glm::ivec2 framebuffer, bool intoWindow);
  // That scene is ready: everything of it on the GPU and drawn once.
  bool Ready(const Scene& held) const { return &held == scene_ && done_; }

 private:
  const Scene* scene_ = nullptr;  // compared, never followed, unless still held
  bool done_ = false;
  std::size_t warmNext_ = 0;  // the next of its meshes to draw out of sight
  bool uiWarmed_ = false;     // its UI drawn out of sight
  FrameTarget warm_;
};

}  // namespace engine::gl
