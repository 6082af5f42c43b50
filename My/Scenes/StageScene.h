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
// The hoop of type E circles up to ten units nearer and back. Hung higher, it climbs on the
// screen as it comes near, so a flick let go on it carries shorter then, and its ball falls
// more steeply into it.
inline constexpr float CirclingRingHeight = 8.5f;
// The ring's centre relative to the goal root, in the root's frame.
inline constexpr glm::vec3 RingCenterLocal{0.0f, RingHeight, -1.109f};
inline constexpr float BallRadius = 0.55f;
inline constexpr float BallDrag = 1.05f;
// The court is built to the ring's real size (1 unit is about 0.22 m), so things fall at about
// that scale's gravity; at 9.81 every shot floated in slow motion.
inline constexpr glm::vec3 Gravity{0.0f, -30.0f, 0.0f};

// The launcher's tuning on this court. The speed falls steadily from a 0.05 s flick on, about
// 0.8 a frame at 30 fps, and every natural flick (0.1-0.3 s) stays within the few units of speed
// that carry to the ring: a slow flick drops in from a release around the ring's height, a
// quicker one needs a higher release (or a flat one let go low), so the makes lie
// on a diagonal band over flick time and release height. Quicker than 0.1 s only the edges of
// that band are left; 0.33 s and slower fall short. The lift puts the makes on arcs of 1.1-1.6 s.
struct ShotTuning {
  float targetZ, shotPowerMin, shotPowerMax, offsetDirectionY, shotTimeMin, shotTimeMax;
};
inline constexpr ShotTuning Shot{22.0f, 30.0f, 42.8f, 542.0f, 0.05f, 0.6f};
// Type E's court: the circling hoop spends the longest near its far end. Every flick up to a
// quarter of a second carries there, however quick, so a natural flick let go on the far hoop
// drops in as surely as on the still one; a slower push lands nearer, down to the near hoop. A
// higher lift drops the ball in more steeply.
inline constexpr ShotTuning CirclingShot{22.0f, 30.0f, 40.0f, 600.0f, 0.25f, 0.6f};
}  // namespace stage_layout
