#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

// A reference to a game object or component that may be destroyed while the reference is kept
// (in a callback, a tween, a field of another component). It reads as null from the moment its
// target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : target_(target), life_(target ? target->Life() : nullptr) {}
  Ref(T& target) : target_(&target), life_(target.Life()) {}
  template <class U>
  requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
      : target_(other.Get()), life_(other.Get() ? other.Get()->Life() : nullptr) {}

  T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* t = Get();
    assert(t && "dereferencing a null or destroyed Ref");
    return t;
  }
  T& operator*() const { return *operator->(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

// Wraps a callback so that it does nothing once `owner` is destroyed: answers that arrive after a
// dialog closed never touch its widgets.
template <class... Args, class F>
std::function<void(Args...)> BindToLife(const Object& owner, F&& f) {
  std::weak_ptr<LifeToken> life = owner.Life();
  return [life, f = std::forward<F>(f)](Args... args) {
    auto alive = life.lock();
    if (alive && alive->alive) f(std::forward<Args>(args)...);
  };
}

}  // namespace engine
