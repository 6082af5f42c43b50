#include "engine/render/GlScenePreparer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/PreparationBudget.h"
#include "engine/render/Camera.h"
#include "engine/render/GlMeshCache.h"
#include "engine/render/GlScenePass.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/GlUiPass.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneContents.h"
#include "engine/render/UiDrawList.h"

namespace engine::gl {
namespace {
// Pixels uploaded per frame: about one court floor with its mip levels, a few milliseconds of
// copying on a software rasteriser.
constexpr long UploadBudgetPixels = 600'000;
// The hidden target is this much smaller than the screen: the shader variants do not depend on
// the size, and a small target costs next to nothing to fill.
constexpr int WarmDivisor = 8;
}  // namespace

void ScenePreparer::Step(MeshCache& meshes, TextureCache& textures, ScenePass& pass, UiPass& uiPass,
                         const HeldUi& ui, glm::ivec2 framebuffer, bool intoWindow) {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  const std::vector<Scene*> held = engine->scenes().HeldScenes();
  if (held.empty()) {
    scene_ = nullptr;
    return;
  }
  if (held.front() != scene_) {
    scene_ = held.front();
    done_ = false;
    warmNext_ = 0;
    uiWarmed_ = false;
  }
  // The frame's texts of the held scene come first; what they leave of the budget is ours.
  PreparationBudget& budget = engine->preparation();
  if (done_ || !budget.Left()) return;
  const bool frameOfItsOwn = budget.untouched();

  const SceneContents contents = SceneContents::CollectToPrepare({held.front()});
  long uploaded = 0;
  bool waiting = false, paintedOne = false;
  const auto prepare = [&](const TexturePtr& texture) {
    if (!texture || textures.IsCurrent(texture)) return;
    // Pictures left to their first reader (those with text need the fonts, which live on this
    // thread) are painted here, one a frame, instead of all together in the scene's first frame.
    if (texture->paintsOnFirstUse() && !paintedOne && uploaded < UploadBudgetPixels && budget.Left()) {
      budget.Spend([&] { texture->image(); });
      paintedOne = true;
    }
    // A picture still being painted is taken on a later frame rather than waited for, where
    // frames are real; without a limit it is waited for, so that how soon a worker finishes
    // never decides the frame the scene appears in.
    if (!budget.limited() && !texture->paintsOnFirstUse() && !texture->ready())
      budget.Spend([&] { texture->image(); });
    if (!texture->ready() || uploaded >= UploadBudgetPixels || !budget.Left()) {
      waiting = true;
      return;
    }
    // A picture and its mip levels go up in steps of their own, a large one on two frames.
    bool complete = false;
    const long pixels = static_cast<long>(texture->width()) * texture->height();
    budget.Spend([&] { complete = textures.UploadStep(texture); });
    uploaded += pixels;
    if (!complete) waiting = true;
  };
  for (const MeshRenderer* r : contents.meshes) {
    if (!budget.Left()) {
      waiting = true;
      break;
    }
    budget.Spend([&] { meshes.Bind(r->mesh); });
    prepare(r->material.texture);
  }
  // The UI's pictures (its texts' among them) once it is laid out.
  if (ui.expected && !ui.list) waiting = true;
  if (ui.list)
    for (const UiQuad& quad : ui.list->quads) prepare(quad.texture);
  // The drawing waits for a frame of its own: it compiles what the driver has not seen yet.
  if (waiting || uploaded > 0 || paintedOne || !frameOfItsOwn) return;

  // A few meshes a frame, each drawn alone: the driver compiles a variant for every state it
  // meets for the first time, some milliseconds each on a software rasteriser, and a whole
  // scene's worth in one frame would be the freeze this is here to avoid.
  const int w = std::max(framebuffer.x / WarmDivisor, 8), h = std::max(framebuffer.y / WarmDivisor, 8);
  if (!intoWindow && !warm_.Prepare(w, h)) {
    done_ = true;
    return;
  }
  // The driver builds its variants for the format drawn into: frames drawn into the window are
  // warmed there, in a corner of the back buffer the frame drawn next covers.
  const auto bind = [&] {
    if (intoWindow)
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else
      warm_.BindForDrawing();
  };
  SceneContents one;
  one.cameras = contents.cameras;
  one.bursts = contents.bursts;
  one.lighting = contents.lighting;
  bool drewOne = false;
  while (warmNext_ < contents.meshes.size() && budget.Left()) {
    // A look kept only for preparation is of something the scene has not shown yet (a ball and
    // its shadow), the likeliest to be compiled for: it starts a frame of its own rather than
    // adding its compile to those of the draws before it.
    if (drewOne && contents.meshes[warmNext_]->preparationOnly) return;
    drewOne = true;
    one.meshes.assign(1, contents.meshes[warmNext_++]);
    budget.Spend([&] {
      for (const Camera* camera : one.cameras) {
        bind();
        pass.DrawCamera(*camera, one, {0, 0, w, h}, false, meshes, textures);
        // A still mesh is also drawn for its depth alone, once its picture is made.
        if (one.meshes.front()->isStatic) {
          glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
          pass.DrawCamera(*camera, one, {0, 0, w, h}, false, meshes, textures);
          glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
      }
    });
  }
  if (warmNext_ < contents.meshes.size()) return;
  if (ui.list && !uiWarmed_) {
    if (!budget.Left()) return;
    budget.Spend([&] {
      bind();
      uiPass.Draw(*ui.list, ui.screen, {w, h}, textures);
    });
    uiWarmed_ = true;
  }
  if (!intoWindow) warm_.Resolve();
  done_ = true;
}

}  // namespace engine::gl
