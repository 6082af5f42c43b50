#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// A panel that gives up the room of an element at its foot while that element is hidden (the
// gift-code row of the settings, shown only when a gift waits), so no empty band is left at the
// bottom. It keeps its full height while `page` is not showing (another page of the same panel).
class CollapseWhileHidden final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> element;
  engine::Ref<engine::GameObject> page;
  engine::Ref<engine::RectTransform> panel;
  float room = 0.0f;  // canvas units

  void LateUpdate() override;
  bool collapsed() const { return collapsed_; }

 private:
  bool collapsed_ = false;
};
