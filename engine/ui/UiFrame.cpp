/*
 * Flattens the active UI objects into draw-ordered lists, then draws and hit-tests from those
 * lists. Build gathers and sorts the canvases, and Visit walks each one depth first, passing
 * matrix, rectangle, alpha, clip and blocking down by value so that siblings cannot affect each
 * other. Draw reads elements_ forwards and Raycast backwards, so what is drawn last is tried
 * first.
 */
#include "engine/ui/UiFrame.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The descent stops at an inactive object or at the first enabled canvas. A disabled canvas does
// not stop it, so an enabled one beneath it is still found.
void UiFrame::FindCanvases(GameObject& object, std::vector<Canvas*>& out) {
  if (!object.activeSelf()) return;
  for (const auto& owned : object.components())
    if (owned->kindTag() == static_cast<std::uint8_t>(UiKind::Canvas) && owned->enabled()) {
      out.push_back(static_cast<Canvas*>(owned.get()));
      return;  // canvases below belong to this one
    }
  for (const auto& child : object.children()) FindCanvases(*child, out);
}

void UiFrame::Build(const std::vector<Scene*>& scenes, bool held) {
  elements_.clear();
  nodes_.clear();
  canvases_.clear();
  std::vector<Canvas*> found;
  for (Scene* scene : scenes)
    for (GameObject* root : scene->GetRootGameObjects())
      if (held ? root->activeSelf() : root->activeInHierarchy()) FindCanvases(*root, found);
  // Stable, so canvases with equal sortingOrder keep their scene and hierarchy order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (std::size_t i = 0; i < found.size(); ++i) {
    Canvas* canvas = found[i];
    const auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
    // Pushed in the same order as the index i given to root.canvas, which Raycast uses to look up
    // receivesPointer.
    canvases_.push_back({canvas, raycaster && raycaster->enabled()});
    Inherited root;
    root.world = canvas->RootMatrix();
    root.rect = canvas->RootRect();
    root.scale = canvas->EffectiveScaleFactor();
    root.canvas = static_cast<int>(i);
    Visit(canvas->gameObject(), root, true);
  }
  valid_ = true;
}

void UiFrame::Visit(GameObject& object, const Inherited& parent, bool isCanvasRoot) {
  if (!object.activeSelf()) return;
  RectTransform* rt = nullptr;
  CanvasGroup* group = nullptr;
  bool mask = false;
  // Components may come in any order, so graphics are pushed before the rectangle and group are
  // known; entries from this index on are filled in below.
  const std::size_t firstGraphic = elements_.size();
  for (const auto& owned : object.components()) {
    Component* c = owned.get();
    switch (static_cast<UiKind>(c->kindTag())) {
      case UiKind::Graphic:
        if (c->enabled()) elements_.push_back({static_cast<Graphic*>(c), {}, {}, true, parent.canvas});
        break;
      case UiKind::RectTransform:
        rt = static_cast<RectTransform*>(c);
        break;
      case UiKind::CanvasGroup:
        if (c->enabled()) group = static_cast<CanvasGroup*>(c);
        break;
      case UiKind::RectMask:
        mask = c->enabled();
        break;
      case UiKind::None:
      case UiKind::Canvas:
        break;
    }
  }
  Inherited here = parent;
  // A canvas root keeps the rectangle Build gave it. An object without a RectTransform hands its
  // parent's matrix and rectangle on to its children.
  if (!isCanvasRoot && rt) {
    glm::mat3 toParent;
    rt->Resolve(parent.rect, here.rect, toParent);
    here.world = parent.world * toParent;
  }
  if (group) {
    // Alpha multiplies down the tree: a 0.5 group inside a 0.5 group draws at 0.25. Blocking, once
    // off, stays off for everything below.
    here.alpha *= group->alpha;
    here.blocks = here.blocks && group->blocksRaycasts;
  }
  glm::vec4 bounds = BoundsOf(Corners(here.world, here.rect.min, here.rect.max()));
  if (rt || isCanvasRoot) nodes_.push_back({&object, here.world, here.rect});
  // Graphics need a rectangle of their own; without one they are skipped.
  if (!rt && !isCanvasRoot) {
    elements_.resize(firstGraphic);
  } else {
    for (std::size_t i = firstGraphic; i < elements_.size(); ++i) {
      Element& e = elements_[i];
      e.ctx = {here.world, here.rect, here.alpha, here.clip, here.scale};
      e.bounds = bounds;
      e.blocksRaycasts = here.blocks;
    }
  }
  // Narrowed only after this object's own graphics took their clip, so a mask cuts its children
  // but not itself. A rotated mask clips to the upright box around it.
  if (mask && (rt || isCanvasRoot)) here.clip = here.clip.Intersect(bounds);
  for (const auto& child : object.children()) Visit(*child, here, false);
}

void UiFrame::Draw(UiDrawList& out) const {
  for (const Element& e : elements_) {
    if (e.ctx.alpha <= 0.0f) continue;
    e.graphic->Populate(e.ctx, out);
  }
}

const UiFrame::Element* UiFrame::Raycast(glm::vec2 p) const {
  // Group alpha is not tested here, so an element that Draw skips as faded can still catch the
  // pointer.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!canvases_[static_cast<std::size_t>(e.canvas)].receivesPointer) continue;
    if (!e.graphic->raycastTarget || !e.blocksRaycasts) continue;
    // Rejects by the upright box before inverting the matrix; for a rotated element the box is too
    // large, so HitsLocal decides.
    if (p.x < e.bounds.x || p.y < e.bounds.y || p.x > e.bounds.z || p.y > e.bounds.w) continue;
    if (!e.ctx.clip.Contains(p)) continue;
    const glm::vec2 local = Apply(glm::inverse(e.ctx.world), p);
    if (e.graphic->HitsLocal(local, e.ctx.rect)) return &e;
  }
  return nullptr;
}

}  // namespace engine
