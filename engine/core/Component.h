#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Task;
struct Collision;

// Behaviour attached to a game object. The engine calls the virtual steps; a component overrides
// only what it needs. Order for one component: Awake, OnEnable, Start (once, before its first
// Update or FixedUpdate), then every frame FixedUpdate (per physics step), Update, LateUpdate;
// OnDisable when it or its object goes inactive; OnDestroy when destroyed (only if it woke).
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in its hierarchy, in a running scene.
  bool IsActiveAndEnabled() const;
  // Destroy() was called on it; it goes at the end of the frame.
  bool IsDestroyQueued() const { return destroyQueued_; }

  // Start a timed sequence owned by this component. It runs at once up to its first wait; it ends
  // when it returns, when this component is destroyed or when its object is deactivated.
  void StartCoroutine(Task task);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

  // A small tag a subsystem gives its own kinds of component, so that a walk over every
  // component of every object each frame (the UI layout) can tell them apart without a
  // dynamic_cast. 0 for components nobody tagged.
  std::uint8_t kindTag() const { return kindTag_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  // The application went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

 protected:
  void SetKindTag(std::uint8_t tag) { kindTag_ = tag; }

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  std::uint8_t kindTag_ = 0;
};

}  // namespace engine
