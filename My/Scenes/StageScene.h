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
inline constexpr glm::vec3 ShotPoint{0.0f, 2.6f, 5.5f};  // the ball rests on the launch pad
inline constexpr glm::vec3 GoalRoot{0.0f, 0.0f, 23.9f};
inline constexpr float RingHeight = 6.5f;
// The ring's centre relative to the goal root, in the root's frame.
inline constexpr glm::vec3 RingCenterLocal{0.0f, RingHeight, -1.109f};
inline constexpr float BallRadius = 0.55f;
inline constexpr float BallDrag = 1.05f;
// The court is built to the ring's real size (1 unit is about 0.22 m), so things fall at about
// that scale's gravity; at 9.81 every shot floated in slow motion.
inline constexpr glm::vec3 Gravity{0.0f, -30.0f, 0.0f};

// The launcher's tuning on this court. Every flick up to 0.2 s gets the full speed and slower
// ones lose speed only gently, so for a natural flick the release height, not split-second
// timing, shapes the arc; a slower flick wants a higher release. The lift puts a release on the
// hoop on an arc of about 1.3 s.
struct ShotTuning {
  float targetZ, shotPowerMin, shotPowerMax, offsetDirectionY, shotTimeMin, shotTimeMax;
};
inline constexpr ShotTuning Shot{22.0f, 27.0f, 39.8f, 542.0f, 0.2f, 0.6f};
}  // namespace stage_layout
