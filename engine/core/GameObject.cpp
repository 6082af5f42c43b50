/*
 * Builds the object tree and decides when its components are to wake or sleep. Constructing,
 * attaching and switching on or off move the hierarchy version; the waking itself is handed to the
 * current Engine, if there is one. Whether an object is live is not stored but worked out from its
 * own switch, those of its parents and the state of its scene. The static searches walk the
 * running scenes and skip switched-off subtrees.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), scene_(&scene) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  // Added by hand because Attach could ask the engine to wake an object that is not yet in its
  // scene's tree.
  t->gameObject_ = this;
  t->awoken_ = true;  // a transform has no behaviour of its own
  components_.push_back(std::move(t));
  HierarchyChanged();
}

GameObject::~GameObject() {
  // Refs must read null before the children and components go; the base destructor would mark the
  // object dead only after them.
  MarkDead();
  children_.clear();
  // Reset in place, so the vector keeps its size and a lookup made meanwhile finds null slots,
  // which dynamic_cast passes over.
  for (auto& c : components_) c.reset();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return scene_->isRunning();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  HierarchyChanged();
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  auto* engine = Engine::TryCurrent();
  // Under a switched-off parent both values are false, so only the object's own flag changes and
  // nothing wakes or sleeps.
  if (!engine || was == now) return;
  if (now) {
    engine->Wake(*this);
  } else {
    engine->Sleep(*this);
  }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  HierarchyChanged();
  component->gameObject_ = this;
  components_.push_back(std::move(component));
  // A template may be filling in any ancestor, not just this object; Instantiate then wakes the
  // finished object.
  for (const GameObject* o = this; o; o = o->parent_)
    if (o->underConstruction_) return;
  auto* engine = Engine::TryCurrent();
  if (engine && activeInHierarchy()) engine->Wake(*this);
}

namespace {
template <class Pred>
GameObject* FindActive(GameObject& o, const Pred& pred) {
  if (!o.activeSelf()) return nullptr;  // destroyed objects stay findable until the frame ends
  if (pred(o)) return &o;
  for (const auto& c : o.children())
    if (GameObject* found = FindActive(*c, pred)) return found;
  return nullptr;
}

template <class Pred>
void CollectActive(GameObject& o, const Pred& pred, std::vector<GameObject*>& out) {
  if (!o.activeSelf()) return;
  if (pred(o)) out.push_back(&o);
  for (const auto& c : o.children()) CollectActive(*c, pred, out);
}

template <class Pred>
GameObject* FindAnywhere(const Pred& pred) {
  // The persistent scene comes last in this list, so a match in a loaded scene wins over one
  // there.
  for (Scene* scene : Engine::Current().scenes().RunningScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      if (GameObject* found = FindActive(*root, pred)) return found;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  return FindAnywhere([&](const GameObject& o) { return o.name() == name; });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return FindAnywhere([&](const GameObject& o) { return o.tag() == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* scene : Engine::Current().scenes().RunningScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      CollectActive(
          *root, [&](const GameObject& o) { return o.tag() == tag; }, out);
  return out;
}

GameObject& Instantiate(const Prefab& prefab, std::string name, Transform* parent) {
  Engine& engine = Engine::Current();
  Scene* scene = parent ? &parent->gameObject().scene() : engine.scenes().GetActiveScene();
  // With neither a parent nor an active scene, the object becomes a root of the persistent scene.
  if (!scene) scene = &engine.scenes().persistentScene();
  GameObject& object = scene->CreateObject(std::move(name), parent);
  object.underConstruction_ = true;
  try {
    if (prefab) prefab(object);
  } catch (const std::exception& e) {
    // A failed template is only logged: the object keeps what was built so far, and is still woken
    // and returned.
    Log::Error("template of '" + object.name() + "' failed: " + e.what());
  }
  object.underConstruction_ = false;
  if (object.activeInHierarchy()) engine.Wake(object);
  return object;
}

void Destroy(GameObject& object) {
  Engine::Current().QueueDestroy(object);
}
void Destroy(Component& component) {
  Engine::Current().QueueDestroy(component);
}

void DontDestroyOnLoad(GameObject& object) {
  if (object.parentObject()) {
    Log::Warning("DontDestroyOnLoad works on root objects only: '" + object.name() + "'");
    return;
  }
  Scene& persistent = Engine::Current().scenes().persistentScene();
  if (&object.scene() == &persistent) return;
  Engine::Current().scenes().MoveToPersistent(object);
}

}  // namespace engine
