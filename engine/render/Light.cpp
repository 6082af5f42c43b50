/*
 * Snapshots a light's fields into a LightingSettings, with its transform's forward axis as a unit
 * vector; later edits need another call.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"

namespace engine {

LightingSettings Light::Settings() const {
  LightingSettings s;
  s.direction = glm::normalize(transform().forward());
  s.color = color;
  s.intensity = intensity;
  s.ambientColor = ambientColor;
  s.shadowFloorHeight = shadowFloorHeight;
  s.shadowStrength = shadowStrength;
  s.shadowFadeHeight = shadowFadeHeight;
  return s;
}

}  // namespace engine
