/*
 * Paints a hoop's holder and ring in one colour, lit or dark; a renderer that is not set is
 * skipped.
 */
#include "My/Script/Objects/GoalHoops.h"

#include "engine/render/MeshRenderer.h"

void GoalHoops::SetColorOn() {
  SetColor(colorOn);
}

void GoalHoops::SetColorOff() {
  SetColor(colorOff);
}

void GoalHoops::SetColor(const glm::vec4& color) {
  if (rendererGoalHolder) rendererGoalHolder->material.color = color;
  if (rendererGoalRing) rendererGoalRing->material.color = color;
}
