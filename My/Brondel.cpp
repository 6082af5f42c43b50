#include "My/Brondel.h"

#include "My/Scenes/Scenes.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/StartupInitializer/StartupInitializer.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/platform/PlatformServices.h"

void StartBrondel(engine::Engine& engine, const std::string& settingsFile) {
  engine::Layers::Define(8, "Ball");
  engine::Layers::Define(9, "NewBall");
  std::string file = settingsFile;
  if (file.empty()) {
    const engine::PlatformServices* platform = engine::PlatformServices::Current();
    file = (platform ? platform->folders.assets() : std::string("assets")) + "/settings.json";
  }
  BuildSettings::Load(file);
  RegisterGameScenes(engine.scenes());
  StartupInitializer::Initialize();  // the packaged play log is copied before anything logs
  engine.scenes().LoadScene("Base");
}
