#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {
class Scene;
}

// "Hoops9-1": the nine-hoop court, its number panel and HUD, the pause and result panels.
void BuildHoopsScene(engine::Scene& scene);

// Where the nine hoops stand (world units), in number order: three rows that rise and recede,
// the outer hoops of each row further out to the side. The bot and the benchmark aim with these.
namespace hoops_layout {
struct HoopPlace {
  glm::vec3 root;    // the hoop's foot on the floor
  float ringHeight;  // the ring's centre above the floor
};
inline constexpr std::array<HoopPlace, 9> Hoops{{
    {{-2.6f, 0.0f, 13.5f}, 3.0f},
    {{0.0f, 0.0f, 14.5f}, 3.4f},
    {{2.6f, 0.0f, 13.5f}, 3.0f},
    {{-3.7f, 0.0f, 18.5f}, 5.4f},
    {{0.3f, 0.0f, 20.0f}, 6.0f},
    {{3.7f, 0.0f, 18.5f}, 5.4f},
    {{-4.8f, 0.0f, 23.5f}, 7.8f},
    {{0.0f, 0.0f, 25.5f}, 8.6f},
    {{4.8f, 0.0f, 23.5f}, 7.8f},
}};
inline constexpr glm::vec2 BoardSize{2.2f, 1.5f};
}  // namespace hoops_layout
