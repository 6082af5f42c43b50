#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;

// A background scene load or unload. A load builds its scene in the background, then waits
// while allowSceneActivation is false: nothing of the scene runs or shows until it is allowed.
class AsyncOperation {
 public:
  bool allowSceneActivation = true;
  bool isDone() const { return done_; }
  // 0 … 0.9 while loading (0.9 = built and waiting for activation), 1 when done.
  float progress() const { return progress_; }
  // Runs once when the operation finishes.
  std::function<void()> completed;

 private:
  friend class SceneManager;
  void Finish();
  bool done_ = false;
  float progress_ = 0.0f;
};

// Handler ids let a handler remove itself, even from inside its own call.
using HandlerId = unsigned;

class SceneManager {
 public:
  static constexpr const char* PersistentSceneName = "DontDestroyOnLoad";

  SceneManager();
  ~SceneManager();

  void Register(const std::string& name, SceneBuilder builder);
  bool IsRegistered(const std::string& name) const;

  // Build and start a scene at once (the base scene at launch).
  Scene* LoadScene(const std::string& name);
  // Additive background load. Unknown names give an operation that never finishes and a log line.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Background unload; null when no such scene is loaded.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);

  // Running scenes in load order (the persistent scene is not listed).
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene& GetSceneAt(int index) const { return *scenes_.at(index); }
  Scene* GetSceneByName(const std::string& name) const;
  Scene* GetActiveScene() const { return activeScene_; }
  bool SetActiveScene(Scene& scene);
  Scene& persistentScene() { return *persistent_; }
  void MoveToPersistent(GameObject& root);
  // Every running scene, the persistent one last.
  std::vector<Scene*> RunningScenes() const;
  // Scenes built and waiting for their activation, in request order. Nothing of them runs or
  // shows yet; a renderer may get their pictures and meshes ready meanwhile.
  std::vector<Scene*> HeldScenes() const;

  HandlerId AddSceneLoaded(std::function<void(Scene&)> handler);
  void RemoveSceneLoaded(HandlerId id);
  HandlerId AddSceneUnloaded(std::function<void(const std::string& sceneName)> handler);
  void RemoveSceneUnloaded(HandlerId id);

  // An allowed activation waits at most this many frames for the systems to have its scene ready
  // (a second at the game's frame rate): a black screen a little longer rather than a frame that
  // freezes, but never a screen that stays black.
  static constexpr int MaxFramesWaitingForReady = 30;

  // The frame loop's scene step: pending unloads, then builds, then activations in request order.
  void Step();
  bool HasPendingOperations() const { return !loads_.empty() || !unloads_.empty(); }

 private:
  struct PendingLoad {
    std::string name;
    std::unique_ptr<Scene> scene;  // built, waiting for activation
    std::shared_ptr<AsyncOperation> op;
    int framesWaitedForReady = 0;  // since its activation was allowed
  };
  struct PendingUnload {
    Scene* scene;
    std::shared_ptr<AsyncOperation> op;
  };

  void Activate(std::unique_ptr<Scene> scene);
  void Unload(Scene& scene);
  std::unique_ptr<Scene> Build(const std::string& name);

  std::map<std::string, SceneBuilder> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* activeScene_ = nullptr;
  std::deque<PendingLoad> loads_;
  std::vector<PendingUnload> unloads_;

  template <class F>
  struct Handlers {
    HandlerId nextId = 1;
    std::vector<std::pair<HandlerId, F>> list;
  };
  Handlers<std::function<void(Scene&)>> loaded_;
  Handlers<std::function<void(const std::string&)>> unloaded_;
};

}  // namespace engine
