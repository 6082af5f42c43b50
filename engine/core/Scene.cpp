/*
 * Creates objects inside a scene and hands root objects in and out of its ownership. A new object
 * goes to its parent's child list or to the roots, and the reference returned stays valid because
 * the vectors hold pointers.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <functional>

namespace engine {

Scene::~Scene() {
  roots_.clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(std::move(name), *this);
  GameObject& ref = *object;
  if (parent) {
    GameObject& p = parent->gameObject();
    // The parent's scene wins over the one this was called on, so a child shares its parent's
    // scene.
    ref.scene_ = p.scene_;
    ref.parent_ = &p;
    p.children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return ref;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

GameObject* Scene::FindInScene(std::string_view name) const {
  std::function<GameObject*(GameObject&)> search = [&](GameObject& o) -> GameObject* {
    if (o.name() == name) return &o;
    for (const auto& c : o.children())
      if (GameObject* f = search(*c)) return f;
    return nullptr;
  };
  for (const auto& r : roots_)
    if (GameObject* f = search(*r)) return f;
  return nullptr;
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject& object) {
  // Null for a child object or a root of another scene; the object's own scene pointer is left as
  // it was.
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& o) { return o.get() == &object; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> object, int index) {
  // With three roots, index 1 inserts before the second, while -1 or 3 appends.
  if (index < 0 || index >= static_cast<int>(roots_.size())) {
    roots_.push_back(std::move(object));
  } else {
    roots_.insert(roots_.begin() + index, std::move(object));
  }
}

}  // namespace engine
