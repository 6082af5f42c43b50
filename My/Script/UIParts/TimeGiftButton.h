#pragma once

#include <functional>
#include "engine/ui/RectLayout.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
class UiImage;
}  // namespace engine
namespace ui {
using Layout = engine::RectLayout;
}

// The title screen's gift button: the time left until the next gift, or the word for an open one.
class TimeGiftButton : public engine::Component {
 public:
  engine::Ref<engine::Text> textChargeTime;
  engine::Ref<engine::CanvasGroup> canvGpButton;
  engine::Ref<engine::UiImage> imagePlate;  // gold when the gift is open, dark while it waits
  float fIntervalTime = 0.25f;
  float fCountTime = 0.0f;

  void Start() override;
  void Update() override;

  // Hides the button for a player who may not have the gift; it never shows itself again.
  void DispOrHide();
  // True while the gift is open.
  bool CheckButtonEnableAndSetChargeTimeText();
};

// The gift button, placed in `parent`; `onClick` runs the gift flow of the screen that owns it.
TimeGiftButton& BuildTimeGiftButton(engine::GameObject& parent, const ui::Layout& layout,
                                    std::function<void()> onClick);
