/*
 * Builds, starts and unloads scenes and tells the registered handlers about it. Asynchronous
 * requests only queue up; Step, called from the frame loop, carries out the unloads and then takes
 * loads from the front of the queue: build, hold, activate, finish the operation. LoadScene goes
 * through the same Build and Activate but at once. Activate and Unload keep the scene list, the
 * active scene and the scene's state in step with each other, and both raise their handlers last.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/HierarchyVersion.h"
#include "engine/core/Log.h"

namespace engine {

void AsyncOperation::Finish() {
  done_ = true;
  progress_ = 1.0f;
  if (completed) {
    // Moved to a local so that the callback outlives its own call even if it assigns completed
    // again.
    auto action = std::move(completed);
    action();
  }
}

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>(PersistentSceneName)) {
  // Set directly rather than through Activate: this scene never enters scenes_ and raises no
  // loaded handler.
  persistent_->state_ = Scene::State::Running;
}

SceneManager::~SceneManager() {
  // Objects go before the handlers and builders they might still call.
  for (auto& s : scenes_) s->roots_.clear();
  persistent_->roots_.clear();
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) const {
  return builders_.count(name) > 0;
}

std::unique_ptr<Scene> SceneManager::Build(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) return nullptr;
  auto scene = std::make_unique<Scene>(name);
  try {
    it->second(*scene);
  } catch (const std::exception& e) {
    // A builder that throws still yields a scene with whatever it had made; null means only that
    // the name is not registered.
    Log::Error("building scene '" + name + "' failed: " + e.what());
  }
  return scene;
}

Scene* SceneManager::LoadScene(const std::string& name) {
  auto scene = Build(name);
  if (!scene) {
    Log::Error("no scene named '" + name + "'");
    return nullptr;
  }
  Scene* raw = scene.get();
  Activate(std::move(scene));
  return raw;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!IsRegistered(name)) {
    Log::Error("no scene named '" + name + "'");
    return op;
  }
  loads_.push_back({name, nullptr, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) return nullptr;
  return UnloadSceneAsync(*scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  // A second request for the same scene shares the first operation, so the scene is queued once.
  for (auto& u : unloads_)
    if (u.scene == &scene) return u.op;
  auto op = std::make_shared<AsyncOperation>();
  unloads_.push_back({&scene, op});
  return op;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (const auto& s : scenes_)
    if (s->name() == name && s->state() == Scene::State::Running) return s.get();
  return nullptr;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  if (!scene.isRunning() || &scene == persistent_.get()) return false;
  activeScene_ = &scene;
  return true;
}

std::vector<Scene*> SceneManager::RunningScenes() const {
  std::vector<Scene*> out;
  out.reserve(scenes_.size() + 1);
  for (const auto& s : scenes_)
    if (s->isRunning()) out.push_back(s.get());
  out.push_back(persistent_.get());
  return out;
}

std::vector<Scene*> SceneManager::HeldScenes() const {
  std::vector<Scene*> out;
  for (const PendingLoad& load : loads_)
    if (load.scene) out.push_back(load.scene.get());
  return out;
}

void SceneManager::MoveToPersistent(GameObject& root) {
  Scene& from = root.scene();
  auto owned = from.TakeRoot(root);
  if (!owned) return;
  HierarchyChanged();
  // Each object stores its own scene pointer, so the whole subtree has to be changed; a child left
  // out would point at the old scene after that is unloaded.
  std::function<void(GameObject&)> setScene = [&](GameObject& o) {
    o.scene_ = persistent_.get();
    for (auto& c : o.children_) setScene(*c);
  };
  setScene(root);
  persistent_->AdoptRoot(std::move(owned));
}

HandlerId SceneManager::AddSceneLoaded(std::function<void(Scene&)> handler) {
  loaded_.list.emplace_back(loaded_.nextId, std::move(handler));
  return loaded_.nextId++;
}

void SceneManager::RemoveSceneLoaded(HandlerId id) {
  // The entry is emptied, not erased, because Raise may be walking this list by index; Raise drops
  // empty entries when it ends.
  for (auto& [hid, fn] : loaded_.list)
    if (hid == id) fn = nullptr;
}

HandlerId SceneManager::AddSceneUnloaded(std::function<void(const std::string&)> handler) {
  unloaded_.list.emplace_back(unloaded_.nextId, std::move(handler));
  return unloaded_.nextId++;
}

void SceneManager::RemoveSceneUnloaded(HandlerId id) {
  for (auto& [hid, fn] : unloaded_.list)
    if (hid == id) fn = nullptr;
}

namespace {
// Calls every handler present at the start, skipping ones removed meanwhile; handlers may add
// or remove handlers while this runs.
template <class List, class... Args>
void Raise(List& list, Args&... args) {
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    // A copy, since a handler may add another and make the list reallocate, or remove itself and
    // empty the entry while it runs.
    auto fn = list[i].second;
    if (fn) fn(args...);
  }
  std::erase_if(list, [](const auto& entry) { return !entry.second; });
}
}  // namespace

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
  HierarchyChanged();
  Scene& ref = *scene;
  scenes_.push_back(std::move(scene));
  // Must come before the waking, as activeInHierarchy is false for objects of a scene that is not
  // running.
  ref.state_ = Scene::State::Running;
  if (!activeScene_) activeScene_ = &ref;
  if (auto* engine = Engine::TryCurrent()) {
    // The loop walks a copy of the root list, so roots created by waking components do not disturb
    // it.
    for (GameObject* root : ref.GetRootGameObjects())
      if (root->activeSelf() && !root->IsDestroyQueued()) engine->Wake(*root);
  }
  Raise(loaded_.list, ref);
}

void SceneManager::Unload(Scene& scene) {
  HierarchyChanged();
  scene.state_ = Scene::State::Unloading;
  // Copied because the handlers get the name after the scene has been freed.
  const std::string name = scene.name();
  if (auto* engine = Engine::TryCurrent()) {
    // Still "running" for the objects' own OnDisable/OnDestroy, then gone.
    scene.state_ = Scene::State::Running;
    for (GameObject* root : scene.GetRootGameObjects()) engine->DestroyImmediate(*root);
    scene.state_ = Scene::State::Unloading;
  }
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  // The longest loaded of the remaining scenes takes over: with A, B and C loaded and A active,
  // unloading A makes B active.
  if (activeScene_ == &scene) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
  owned.reset();
  Raise(unloaded_.list, name);
}

void SceneManager::Step() {
  // Unloads first: a scene being replaced leaves before its successor appears.
  auto unloads = std::move(unloads_);
  // Unloads requested by handlers or callbacks during the loop below land in the emptied member
  // and wait for the next Step.
  unloads_.clear();
  for (auto& u : unloads) {
    // The scene may have gone since the request, for instance when its objects asked for the
    // unload again while being destroyed; the pointer is only compared until it is found, and the
    // operation finishes either way.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == u.scene; });
    if (it != scenes_.end()) Unload(*u.scene);
    u.op->Finish();
  }

  // Loads finish in the order they were asked for; a held activation holds the ones behind it.
  bool builtThisStep = false;
  // Two loads requested together, A then B, take three steps if nothing holds them: build A;
  // activate A and build B; activate B.
  while (!loads_.empty()) {
    PendingLoad& head = loads_.front();
    if (!head.scene) {
      if (builtThisStep) break;  // at most one build per frame, like a background loader
      head.scene = Build(head.name);
      head.op->progress_ = 0.9f;
      builtThisStep = true;
      break;  // a scene appears at the earliest one frame after it was built
    }
    if (!head.op->allowSceneActivation) break;
    // The count rises only in steps where the scene is allowed but not ready. Counts 0 to 29 each
    // hold it for a step, so after 30 such steps it is activated anyway. Without an engine there
    // is no wait.
    if (const Engine* engine = Engine::TryCurrent();
        engine && !engine->ReadyToShow(*head.scene) && head.framesWaitedForReady++ < MaxFramesWaitingForReady)
      break;
    // Taken off the queue before activating, so handlers find it without this load and may add new
    // ones, which this loop can go on to build in the same step.
    PendingLoad load = std::move(head);
    loads_.pop_front();
    Activate(std::move(load.scene));
    load.op->Finish();
  }
}

}  // namespace engine
