/*
 * Walks the active objects of a set of scenes depth first and sorts their enabled components into
 * the lists the renderer works from. Collect and CollectToPrepare differ in which scenes they take
 * and whether preparation-only meshes count; both use CollectFrom, which runs one Walker over the
 * roots, then settles lighting and camera order. The lists hold raw pointers and own nothing, so
 * they must not outlive the components.
 */
#include "engine/render/SceneContents.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"

namespace engine {
namespace {

struct Walker {
  SceneContents& out;
  bool preparing = false;
  // First enabled light met in walk order; later ones are ignored.
  const Light* light = nullptr;

  void Visit(const GameObject& object) {
    // Returning here skips the whole subtree, so children of an inactive object are left out
    // whatever their own flags say.
    if (!object.activeSelf() || object.IsDestroyQueued()) return;
    for (const auto& c : object.components()) {
      if (!c->enabled()) continue;
      // One walk over the hierarchy serves every kind the renderer cares about.
      if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) {
        if (m->mesh && (preparing || !m->preparationOnly)) out.meshes.push_back(m);
      } else if (auto* cam = dynamic_cast<Camera*>(c.get())) {
        out.cameras.push_back(cam);
      } else if (auto* b = dynamic_cast<ParticleBurst*>(c.get())) {
        if (b->isPlaying()) out.bursts.push_back(b);
      } else if (auto* l = dynamic_cast<const Light*>(c.get())) {
        if (!light) light = l;
      }
    }
    for (const auto& child : object.children()) Visit(*child);
  }
};

}  // namespace

SceneContents SceneContents::Collect() {
  Engine* engine = Engine::TryCurrent();
  return engine ? CollectFrom(engine->scenes().RunningScenes(), false) : SceneContents{};
}

SceneContents SceneContents::CollectToPrepare(const std::vector<Scene*>& scenes) {
  return CollectFrom(scenes, true);
}

SceneContents SceneContents::CollectFrom(const std::vector<Scene*>& scenes, bool preparing) {
  SceneContents contents;
  Walker walker{contents, preparing};
  for (Scene* scene : scenes)
    for (GameObject* root : scene->GetRootGameObjects()) walker.Visit(*root);
  // Without a light, the default LightingSettings stay.
  if (walker.light) contents.lighting = walker.light->Settings();
  // Stable, so cameras of equal depth keep walk order: depths 1, 0, 1 become the second, first,
  // third camera.
  std::stable_sort(contents.cameras.begin(), contents.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return contents;
}

}  // namespace engine
