#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {
class Scene;
}

// "Hoops9-1": the nine-hoop court, its number panel and HUD, the pause and result panels.
void BuildHoopsScene(engine::Scene& scene);

// Where the nine hoops stand (world units), in number order: four low ones and five high ones
// on one wall, the low ones between and under the high ones. A natural flick let go on a hoop
// comes down steeply on a line that falls towards the back, so a low ring stands as far back as
// the high ones, and each hoop of either row is where such a flick let go on it drops in.
// Neighbours side by side stand more than a ball apart, rings and boards alike, and a low board
// stands about level with or behind the high board over it, so a ball coming down a high
// board's face rolls off the low one's top edge: no two boards hold a ball between them.
namespace hoops_layout {
struct HoopPlace {
  glm::vec3 root;    // the hoop's foot on the floor
  float ringHeight;  // the ring's centre above the floor
};
inline constexpr std::array<HoopPlace, 9> Hoops{{
    {{-5.4f, 0.0f, 25.0f}, 4.3f},
    {{-1.9f, 0.0f, 25.5f}, 4.7f},
    {{1.9f, 0.0f, 25.5f}, 4.7f},
    {{5.4f, 0.0f, 25.0f}, 4.3f},
    {{-6.9f, 0.0f, 24.5f}, 6.3f},
    {{-3.5f, 0.0f, 25.1f}, 6.5f},
    {{0.0f, 0.0f, 25.3f}, 6.9f},
    {{3.5f, 0.0f, 25.1f}, 6.5f},
    {{6.9f, 0.0f, 24.5f}, 6.3f},
}};
inline constexpr glm::vec2 BoardSize{2.2f, 1.5f};
inline constexpr float PoleBehind = 0.4f;
}  // namespace hoops_layout
