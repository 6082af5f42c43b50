#include "My/Script/StartupInitializer/StartupInitializer.h"

#include "My/Script/Manager/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlatformServices.h"

void StartupInitializer::Initialize() {
  // No scene is loaded yet; the persistent scene is the one that already runs.
  engine::Engine::Current()
      .scenes()
      .persistentScene()
      .CreateObject("StartupInitializer")
      .AddComponent<StartupInitializer>();
}

void StartupInitializer::Awake() {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    Finish();
    return;
  }
  const std::string path =
      engine::Files::Join(platform->folders.persistentData(), LogManager::LogDataFilename);
  const std::string source = engine::Files::Join(platform->folders.assets(), LogManager::LogDataFilename);
  if (engine::Files::Exists(path)) {
    Finish();
    return;
  }
  // A packaged file is reached through an address, not a path; a plain file is copied by the
  // database layer itself when it first opens the log.
  if (source.find("://") == std::string::npos) {
    Finish();
    return;
  }
  platform->http.Get(
      source, 0,
      engine::BindToLife<const engine::HttpResponse&>(*this, [this, path](const engine::HttpResponse& r) {
        if (r.ok()) {
          if (!engine::Files::WriteText(path, r.body))
            engine::Log::Warning("Startup: could not write the play log to " + path);
        } else {
          engine::Log::Warning("Startup: could not read the packaged play log: " + r.error);
        }
        Finish();
      }));
}

void StartupInitializer::Finish() {
  engine::Destroy(gameObject());
  IsInitialized = true;
}
