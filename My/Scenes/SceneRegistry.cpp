#include "My/Scenes/Scenes.h"
#include "engine/core/SceneManager.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
  scenes.Register("Base", BuildBaseScene);
  scenes.Register("Title", BuildTitleScene);
  for (int type = 1; type <= 6; ++type) scenes.Register("Stage" + std::to_string(type), BuildPlaceholderStageScene);
  scenes.Register("Hoops9-1", BuildPlaceholderStageScene);
}
