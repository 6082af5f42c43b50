/*
 * Keeps one hit flag per tile and repaints the tile whenever its flag changes. Callers use numbers
 * from 1, while flags and tiles are indexed from 0.
 */
#include "My/Script/Objects/NumberPanel.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

void NumberPanel::Start() {
  flags.assign(objPanels.size(), 0);
  ResetAll();
}

void NumberPanel::ResetAll() {
  // Sizing the flags to the tile list here also sets the range that SetOn and IsOn accept.
  flags.assign(objPanels.size(), 0);
  for (std::size_t i = 0; i < objPanels.size(); ++i) Paint(i, colorOff);
}

void NumberPanel::SetOn(int number) {
  // Number 9 maps to index 8; 0 or a number past the flags is ignored.
  if (number < 1 || static_cast<std::size_t>(number) > flags.size()) return;
  const auto i = static_cast<std::size_t>(number - 1);
  flags[i] = 1;
  Paint(i, colorOn);
}

bool NumberPanel::IsOn(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > flags.size()) return false;
  return flags[static_cast<std::size_t>(number - 1)] != 0;
}

bool NumberPanel::IsAllOn() const {
  // With no flags at all this is true, since no zero is found.
  return std::none_of(flags.begin(), flags.end(), [](int f) { return f == 0; });
}

void NumberPanel::Paint(std::size_t index, const glm::vec4& color) {
  engine::GameObject* tile = objPanels[index].Get();
  if (!tile) return;
  if (auto* image = tile->GetComponent<engine::Graphic>()) image->color = color;
  if (auto* renderer = tile->GetComponent<engine::MeshRenderer>()) renderer->material.color = color;
}
