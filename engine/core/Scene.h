#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// A scene owns its root objects. Its builder fills it while it loads; nothing in it runs or
// shows until the scene is activated.
class Scene {
 public:
  enum class State { Loading, Running, Unloading };

  explicit Scene(std::string name) : name_(std::move(name)) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  State state() const { return state_; }
  bool isRunning() const { return state_ == State::Running; }

  // A new root object (or a child of `parent`, which must be in this scene).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // Depth-first search of the whole scene by name, inactive objects included.
  GameObject* FindInScene(std::string_view name) const;

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  friend class Engine;

  std::unique_ptr<GameObject> TakeRoot(GameObject& object);
  void AdoptRoot(std::unique_ptr<GameObject> object, int index = -1);

  std::string name_;
  State state_ = State::Loading;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
