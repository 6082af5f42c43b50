#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// The scene's lighting: one directional light plus ambient, and the floor that blob shadows
// fall on. The light shines along its transform's forward axis.
struct LightingSettings {
  glm::vec3 direction = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));  // where the light travels
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 1.0f;
  glm::vec3 ambientColor{0.42f, 0.45f, 0.52f};
  float shadowFloorHeight = 0.0f;  // y of the floor plane
  float shadowStrength = 0.55f;    // darkness of a shadow whose caster touches the floor
  float shadowFadeHeight = 6.0f;   // above this height a caster leaves no shadow
};

// A directional light. The first enabled one in the running scenes lights everything; with none
// the renderer uses LightingSettings' defaults so a scene never renders black.
class Light : public Component {
 public:
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 1.0f;
  glm::vec3 ambientColor{0.42f, 0.45f, 0.52f};
  float shadowFloorHeight = 0.0f;
  float shadowStrength = 0.55f;
  float shadowFadeHeight = 6.0f;

  // These values with the direction taken from the transform.
  LightingSettings Settings() const;
};

}  // namespace engine
