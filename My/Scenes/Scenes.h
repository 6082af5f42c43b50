#pragma once

namespace engine {
class SceneManager;
class Scene;
}

// Scene builders: each fills its scene with objects, components and their field values.
void BuildBaseScene(engine::Scene& scene);
void BuildTitleScene(engine::Scene& scene);
void BuildPlaceholderStageScene(engine::Scene& scene);

// Registers every scene of the game under its name.
void RegisterGameScenes(engine::SceneManager& scenes);
