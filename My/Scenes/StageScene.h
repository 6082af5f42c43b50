#pragma once

#include <glm/glm.hpp>

namespace engine {
class Scene;
}

// One builder for the six stage scenes: the court, the hoop, the launcher, the HUD. The stage
// type (1 = A … 6 = F) picks the court's colours; the hoop's motion follows the run state.
void BuildStageScene(engine::Scene& scene, int stageType);

// Where the court puts things (world units): the bot and the benchmarks aim with these.
namespace stage_layout {
inline constexpr glm::vec3 CameraPosition{0.0f, 5.5f, 0.0f};
inline constexpr float CameraPitch = 5.0f;  // degrees, looking down
inline constexpr float CameraFov = 60.0f;
inline constexpr glm::vec3 ShotPoint{0.0f, 2.5f, 5.5f};
inline constexpr glm::vec3 GoalRoot{0.0f, 0.0f, 23.9f};
inline constexpr float RingHeight = 6.5f;
// The ring's centre relative to the goal root, in the root's frame.
inline constexpr glm::vec3 RingCenterLocal{0.0f, RingHeight, -1.109f};
inline constexpr float BallRadius = 0.45f;
}  // namespace stage_layout
