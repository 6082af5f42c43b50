#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class MeshRenderer;
}

// One of the nine HOOP-9 hoops: its number, and its look, lit while it can still score in this
// round and dark once it was hit.
class GoalHoops : public engine::Component {
 public:
  int goalID = 0;  // 1 … 9, in the number panel's order
  engine::Ref<engine::MeshRenderer> rendererGoalHolder;
  engine::Ref<engine::MeshRenderer> rendererGoalRing;
  glm::vec4 colorOn{1.0f};
  glm::vec4 colorOff{0.35f, 0.35f, 0.38f, 1.0f};

  void SetColorOn();
  void SetColorOff();

 private:
  void SetColor(const glm::vec4& color);
};
