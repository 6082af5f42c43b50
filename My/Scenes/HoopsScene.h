#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {
class Scene;
}

// "Hoops9-1": the nine-hoop court, its number panel and HUD, the pause and result panels.
void BuildHoopsScene(engine::Scene& scene);

// Where the nine hoops stand (world units), in number order: four low ones in front, five high
// ones behind, staggered so every ring shows between the boards before it. All stand where the
// launcher's natural flicks come down steeply enough to drop in; the back row, higher and near
// the longest throw, is the harder one. The bot and the benchmark aim with these.
namespace hoops_layout {
struct HoopPlace {
  glm::vec3 root;    // the hoop's foot on the floor
  float ringHeight;  // the ring's centre above the floor
};
inline constexpr std::array<HoopPlace, 9> Hoops{{
    {{-4.7f, 0.0f, 22.7f}, 3.2f},
    {{-1.6f, 0.0f, 23.2f}, 3.6f},
    {{1.6f, 0.0f, 23.2f}, 3.6f},
    {{4.7f, 0.0f, 22.7f}, 3.2f},
    {{-5.6f, 0.0f, 24.5f}, 6.3f},
    {{-2.8f, 0.0f, 25.1f}, 6.5f},
    {{0.0f, 0.0f, 25.3f}, 6.9f},
    {{2.8f, 0.0f, 25.1f}, 6.5f},
    {{5.6f, 0.0f, 24.5f}, 6.3f},
}};
inline constexpr glm::vec2 BoardSize{2.2f, 1.5f};
}  // namespace hoops_layout
