/*
 * Ties each scene name to the function that builds the scene. A scene has to be registered here to
 * be found under its name.
 */
#include "My/Scenes/HoopsScene.h"
#include "My/Scenes/Scenes.h"
#include "My/Scenes/StageScene.h"
#include "engine/core/SceneManager.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
  scenes.Register("Base", BuildBaseScene);
  scenes.Register("Title", BuildTitleScene);
  // Stage1 to Stage6 share one builder. The type is captured by value, so each lambda keeps its
  // own number after the loop moves on.
  for (int type = 1; type <= 6; ++type)
    scenes.Register("Stage" + std::to_string(type),
                    [type](engine::Scene& scene) { BuildStageScene(scene, type); });
  scenes.Register("Hoops9-1", BuildHoopsScene);
  scenes.Register("DialogCourseSelect", BuildCourseSelectDialogScene);
  scenes.Register("DialogTraining", BuildTrainingDialogScene);
  scenes.Register("DialogRanking", BuildRankingDialogScene);
  scenes.Register("DialogRankingHoops", BuildRankingHoopsDialogScene);
  scenes.Register("DialogSettings", BuildSettingsDialogScene);
  scenes.Register("CannotPlay", BuildCannotPlayDialogScene);
  scenes.Register("DialogTovrinWall", BuildTovrinWallDialogScene);
}
