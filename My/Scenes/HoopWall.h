#pragma once

#include <glm/glm.hpp>
#include <string>

namespace engine {
class Scene;
class Transform;
}  // namespace engine
class WallMatChanger;

// A box wall at `position` (world units) showing the stored look.
WallMatChanger& BuildHoopWall(engine::Scene& scene, const std::string& name, const glm::vec3& position,
                              const glm::vec3& size, engine::Transform* parent = nullptr);
