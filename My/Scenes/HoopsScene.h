#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {
class Scene;
}

// "Hoops9-1": the nine-hoop court, its number panel and HUD, the pause and result panels.
void BuildHoopsScene(engine::Scene& scene);

// Where the nine hoops stand (world units), in number order: four low ones in front, five high
// ones behind, staggered so every ring shows between the boards before it. A natural flick let
// go on a hoop comes down on a line that falls towards the back, so the low hoops stand back and
// up towards that line as far as they can without covering the high ones; the corners 1 and 4
// stand inwards of 5 and 9, so that a flick a little long at them does not drop into those.
// Neighbours stand more than a ball apart, rings and boards alike, so no ball can stay caught
// between two of them. The bot and the benchmarks aim with these.
namespace hoops_layout {
struct HoopPlace {
  glm::vec3 root;    // the hoop's foot on the floor
  float ringHeight;  // the ring's centre above the floor
};
inline constexpr std::array<HoopPlace, 9> Hoops{{
    {{-5.4f, 0.0f, 23.3f}, 3.9f},
    {{-1.9f, 0.0f, 23.8f}, 4.3f},
    {{1.9f, 0.0f, 23.8f}, 4.3f},
    {{5.4f, 0.0f, 23.3f}, 3.9f},
    {{-6.9f, 0.0f, 24.5f}, 6.3f},
    {{-3.5f, 0.0f, 25.1f}, 6.5f},
    {{0.0f, 0.0f, 25.3f}, 6.9f},
    {{3.5f, 0.0f, 25.1f}, 6.5f},
    {{6.9f, 0.0f, 24.5f}, 6.3f},
}};
inline constexpr glm::vec2 BoardSize{2.2f, 1.5f};
inline constexpr float PoleBehind = 0.4f;
}  // namespace hoops_layout
