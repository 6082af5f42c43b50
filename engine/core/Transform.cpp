/*
 * Keeps each object's pose relative to its parent and derives world values on demand by walking up
 * the parent chain. World setters convert into the parent's space and then go through the local
 * setters, which bump version_ through Changed(). The tree itself lives in the game objects and
 * the scene's root list; SetParent() moves the owning pointer between them and keeps scene, active
 * state and, if asked, world pose in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {
constexpr float Deg = 180.0f / 3.14159265358979323846f;

// Deg is degrees per radian, so dividing gives radians: 90 becomes about 1.5708. The rightmost
// factor turns first, and EulerFromQuat() relies on this very order.
glm::quat QuatFromEuler(const glm::vec3& d) {
  const glm::vec3 r = d / Deg;
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Brings an angle into 0 up to 360: fmod keeps the sign, so -450 becomes -90 and then 270. Values
// a hair under a full turn count as 0, so rounding noise around zero doesn't read as 360.
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 359.9999f) a = 0.0f;
  return a;
}

// Inverse of QuatFromEuler (rotation = Ry * Rx * Rz).
glm::vec3 EulerFromQuat(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int row, int col) { return m[col][row]; };
  const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x, y, z;
  // Near x = 90 or -90 degrees, Y and Z turn about the same axis and only their combination can be
  // read, so z is set to 0 and y takes it all: (90, 30, 10) comes back as (90, 20, 0).
  if (std::abs(sx) > 0.99999f) {
    x = std::asin(sx);
    z = 0.0f;
    y = std::atan2(-at(2, 0), at(0, 0));
  } else {
    x = std::asin(sx);
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  }
  return {Wrap360(x * Deg), Wrap360(y * Deg), Wrap360(z * Deg)};
}
}  // namespace

void Transform::Changed() {
  ++version_;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  Changed();
}
void Transform::SetLocalRotation(const glm::quat& r) {
  localRotation_ = glm::normalize(r);
  Changed();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  Changed();
}
glm::vec3 Transform::localEulerAngles() const {
  return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  SetLocalRotation(QuatFromEuler(degrees));
}

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  if (Transform* p = parent()) return p->localToWorldMatrix() * local;
  return local;
}

glm::vec3 Transform::position() const {
  if (Transform* p = parent()) return glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f));
  return localPosition_;
}

glm::quat Transform::rotation() const {
  if (Transform* p = parent()) return p->rotation() * localRotation_;
  return localRotation_;
}

glm::vec3 Transform::eulerAngles() const {
  return EulerFromQuat(rotation());
}

glm::vec3 Transform::lossyScale() const {
  if (Transform* p = parent()) return p->lossyScale() * localScale_;
  return localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
  if (Transform* parentT = parent()) {
    SetLocalPosition(glm::vec3(parentT->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
  } else {
    SetLocalPosition(p);
  }
}

void Transform::SetRotation(const glm::quat& r) {
  if (Transform* p = parent()) {
    SetLocalRotation(glm::inverse(p->rotation()) * r);
  } else {
    SetLocalRotation(r);
  }
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
  SetRotation(QuatFromEuler(degrees));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

Transform* Transform::parent() const {
  GameObject* p = gameObject().parent_;
  return p ? &p->transform() : nullptr;
}

int Transform::childCount() const {
  return static_cast<int>(gameObject().children_.size());
}

Transform& Transform::GetChild(int index) const {
  return gameObject().children_.at(index)->transform();
}

// Goes down one name per turn, taking the first child that matches and never trying a later one of
// the same name. "a/b" looks for a, then for b in it; an empty path gives null, not this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const GameObject* current = &gameObject();
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : current->children_)
      if (child->name() == part) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return current == &gameObject() ? nullptr : const_cast<Transform*>(&current->transform());
}

int Transform::GetSiblingIndex() const {
  const GameObject& self = gameObject();
  const auto& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &self) return static_cast<int>(i);
  return -1;
}

void Transform::SetAsLastSibling() {
  GameObject& self = gameObject();
  auto& list = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == &self; });
  if (it == list.end()) return;
  std::rotate(it, it + 1, list.end());
}

// Sums the counters up the chain, so a change writes one counter and needn't visit descendants:
// own 3 plus a parent's 5 gives 8, and 9 once the parent moves.
unsigned long long Transform::version() const {
  unsigned long long v = version_;
  for (Transform* p = parent(); p; p = p->parent()) v += p->version_;
  return v;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject& self = gameObject();
  GameObject* target = newParent ? &newParent->gameObject() : nullptr;
  if (target == self.parent_) return;
  for (GameObject* a = target; a; a = a->parent_)
    if (a == &self) return;  // never under its own subtree
  HierarchyChanged();

  // Read before the move, since these follow parent_, which is about to change.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  const bool wasActive = self.activeInHierarchy();

  // Owns the object while it is in neither list, so that erasing the emptied slot doesn't destroy
  // it.
  std::unique_ptr<GameObject> owned;
  if (self.parent_) {
    auto& siblings = self.parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &self; });
    owned = std::move(*it);
    siblings.erase(it);
  } else {
    owned = self.scene_->TakeRoot(self);
  }

  Scene* targetScene = target ? target->scene_ : self.scene_;
  self.parent_ = target;
  if (target) {
    target->children_.push_back(std::move(owned));
  } else {
    targetScene->AdoptRoot(std::move(owned));
  }
  // Descendants carry their own scene_ pointer, so the whole subtree is switched.
  if (targetScene != self.scene_) {
    std::function<void(GameObject&)> setScene = [&](GameObject& o) {
      o.scene_ = targetScene;
      for (auto& c : o.children_) setScene(*c);
    };
    setScene(self);
  }

  // parent_ is the new parent by now, so the setters convert into its space. World scale 2 under a
  // parent scaled 4 gives local 0.5; the floor of 1e-6 avoids dividing by zero.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const glm::vec3 parentScale = target ? target->transform().lossyScale() : glm::vec3(1.0f);
    SetLocalScale(worldScale / glm::max(parentScale, glm::vec3(1e-6f)));
  }
  // Needed even when the local values stay, as a new parent alone moves the object in the world.
  Changed();

  // Woken or put to sleep only if the new ancestors changed the outcome; a move between two active
  // parents calls neither.
  const bool nowActive = self.activeInHierarchy();
  if (auto* engine = Engine::TryCurrent(); engine && wasActive != nowActive) {
    if (nowActive) {
      engine->Wake(self);
    } else {
      engine->Sleep(self);
    }
  }
}

}  // namespace engine
