#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// One tab of a tab bar. The bar's owner decides which tab is selected and redraws every tab;
// a tab only reports that it was pressed. A Button on the same object presses it.
class TabButton : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Text>> textCaptions;
  engine::Ref<engine::GameObject> objFocus;
  glm::vec4 colorSelectedColor{1.0f};
  glm::vec4 colorDefault{0.6f, 0.6f, 0.6f, 1.0f};
  std::function<void(int)> callbackOnClicked;
  int tabIndex = 0;

  void Awake() override;

  void SetCallbackOnClicked(std::function<void(int)> callback, int index);
  void DrawItem(bool isSelected);
  void OnClick();

 private:
  bool hooked_ = false;
};
