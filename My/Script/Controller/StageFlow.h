#pragma once

#include <string>

#include "engine/core/Component.h"

// The step from a chosen stage to its scene. The data manager records the run and the stage
// scene it asks for; this piece, on the data manager's object, turns that into the app
// manager's scene change with its fades, so the data layer never drives the screens itself.
class StageFlow : public engine::Component {
 public:
  void Awake() override;

  // Fades from `oldScene` (the title or the stage scene being left) to `newScene`.
  static void MoveToStageScene(const std::string& newScene, const std::string& oldScene);
};
