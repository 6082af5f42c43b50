#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The nine numbered tiles that show which hoops were hit in this round.
class NumberPanel : public engine::Component {
 public:
  // In number order; each tile is drawn by a UI image or a mesh renderer on its object.
  std::vector<engine::Ref<engine::GameObject>> objPanels;
  glm::vec4 colorOn{1.0f, 0.72f, 0.18f, 1.0f};
  glm::vec4 colorOff{0.22f, 0.25f, 0.34f, 1.0f};
  std::vector<int> flags;  // 1 = hit

  void Start() override;

  void ResetAll();
  void SetOn(int number);
  bool IsOn(int number) const;
  bool IsAllOn() const;

 private:
  void Paint(std::size_t index, const glm::vec4& color);
};
