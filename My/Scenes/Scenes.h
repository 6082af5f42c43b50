#pragma once

namespace engine {
class SceneManager;
class Scene;
}  // namespace engine

// Scene builders: each fills its scene with objects, components and their field values.
void BuildBaseScene(engine::Scene& scene);
void BuildTitleScene(engine::Scene& scene);
// The title's largest pictures, painted on workers from the game's first moments (while the
// window opens) instead of from the title's build.
void PaintTitlePicturesAhead();
void BuildCourseSelectDialogScene(engine::Scene& scene);
void BuildTrainingDialogScene(engine::Scene& scene);
void BuildRankingDialogScene(engine::Scene& scene);
void BuildRankingHoopsDialogScene(engine::Scene& scene);
void BuildSettingsDialogScene(engine::Scene& scene);
void BuildCannotPlayDialogScene(engine::Scene& scene);
void BuildTovrinWallDialogScene(engine::Scene& scene);

// Registers every scene of the game under its name.
void RegisterGameScenes(engine::SceneManager& scenes);
