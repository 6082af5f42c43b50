#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

// The hoop wall behind the title's hoop, in the look the player picked in the settings.
class WallMatChanger : public engine::Component {
 public:
  // Indexed by the stored WallMaterialFlag.
  std::vector<engine::Material> matWalls;

  void Start() override;
  // Puts the stored look on the wall; a flag the list does not have leaves the wall as it is.
  void ChangeMaterial();
};
