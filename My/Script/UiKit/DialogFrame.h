#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "My/Script/UiKit/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Scene;
class Text;
}  // namespace engine

// The frame every menu dialog shares: its own canvas above the title, a dimmed background that
// catches every touch, and a panel with a coloured band, a heading and a close button.
namespace ui {

inline constexpr glm::vec4 DialogPanel{0.09f, 0.14f, 0.29f, 1.0f};
inline constexpr glm::vec4 DialogRow{0.14f, 0.21f, 0.40f, 1.0f};
inline constexpr glm::vec4 DialogCaption{0.70f, 0.76f, 0.88f, 1.0f};
inline constexpr glm::vec4 LockedGrey{0.30f, 0.33f, 0.40f, 1.0f};

struct DialogFrame {
  engine::GameObject* canvas = nullptr;
  // Where the dialog's content goes: the panel below its heading.
  engine::GameObject* panel = nullptr;
  engine::Text* heading = nullptr;
  engine::CanvasGroup* groupBG = nullptr;
  engine::CanvasGroup* groupPanel = nullptr;
};

// A dialog canvas named `name` with a panel of `panelSize` (reference units), centred a little
// above the middle of the screen.
DialogFrame BuildDialogFrame(engine::Scene& scene, const std::string& name, const std::string& heading,
                             glm::vec2 panelSize);
// Gives the dialog controller (a DialogBaseController) its fade groups and raycaster.
template <class Dialog>
void AttachDialog(const DialogFrame& frame, Dialog& dialog) {
  dialog.canvGpBG = engine::Ref<engine::CanvasGroup>(frame.groupBG);
  dialog.canvGpDialogBase = engine::Ref<engine::CanvasGroup>(frame.groupPanel);
  dialog.graphicRaycaster = frame.canvas->template GetComponent<engine::GraphicRaycaster>();
}
// The round close button at the panel's top right, named after its handler "OnClickClose".
engine::Button& DialogCloseButton(const DialogFrame& frame, std::function<void()> onClick);

// The big start button at the foot of a dialog's content.
engine::Button& DialogStartButton(engine::GameObject& content, const std::string& handlerName,
                                  std::function<void()> onClick);

// A button action that runs `handler` of `owner` while the owner lives.
template <class C>
std::function<void()> Handler(C& owner, void (C::*handler)()) {
  return [ref = engine::Ref<C>(owner), handler] {
    if (ref) (ref.Get()->*handler)();
  };
}

// "English" or "日本語" by the device language.
std::string L(const char* english, const char* japanese);

}  // namespace ui
