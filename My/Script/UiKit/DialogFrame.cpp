/*
 * Builds the frame of a menu dialog out of plain scene objects: a canvas with a dimmed backdrop
 * and a panel, each under its own CanvasGroup. BuildDialogFrame has to run first, because the
 * DialogFrame it returns supplies the panel for DialogCloseButton and the canvas and groups for
 * AttachDialog. Backdrop and panel both start inactive, so the dialog stays hidden until other
 * code activates them.
 */
#include "My/Script/UiKit/DialogFrame.h"

#include "My/Script/Manager/AppManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace ui {

// The chosen pointer becomes a std::string, so neither text may be null.
std::string L(const char* english, const char* japanese) {
  return AppManager::IsJP() ? japanese : english;
}

DialogFrame BuildDialogFrame(engine::Scene& scene, const std::string& name, const std::string& heading,
                             glm::vec2 panelSize) {
  DialogFrame f;
  // Above the title's canvas, below the shared message dialog and the fade layer of "Base".
  f.canvas = &Canvas(scene, name, 50);

  engine::UiImage& dim = Image(*f.canvas, "BG", Layout::Fill(), {0.02f, 0.03f, 0.08f, 0.72f});
  f.groupBG = &Group(dim.gameObject());
  dim.gameObject().SetActive(false);

  engine::UiImage& plate =
      Image(*f.canvas, "Dialog", Layout::At({0.5f, 0.5f}, {0, 30}, panelSize), DialogPanel);
  f.groupPanel = &Group(plate.gameObject());
  plate.gameObject().SetActive(false);
  f.panel = &plate.gameObject();
  Image(plate.gameObject(), "TopBand", Layout::Row(1.0f, -9, 18), colors::Orange);
  Image(plate.gameObject(), "BottomBand", Layout::Row(0.0f, 4, 8), {0.05f, 0.08f, 0.18f, 1.0f});

  engine::Text& text = Label(plate.gameObject(), "Heading", heading, 68, Layout::Row(1.0f, -100, 100, 150));
  text.bold = true;
  text.outline = true;
  text.outlineWidth = 4.0f;
  text.outlineColor = {0.0f, 0.0f, 0.0f, 0.5f};
  // With wrapping off, a long heading shrinks from 68 towards 36 on its single line.
  text.bestFit = true;
  text.bestFitMinSize = 36;
  text.wrap = false;
  f.heading = &text;
  return f;
}

engine::Button& DialogCloseButton(const DialogFrame& frame, std::function<void()> onClick) {
  // The name matters: Button compares it with "OnClickClose" to assign the Cancel key role, so a
  // renamed button would lose it.
  engine::Button& close = Button(*frame.panel, "OnClickClose", "\xC3\x97",  // ×
                                 Layout::At({1.0f, 1.0f}, {-80, -100}, {110, 110}), std::move(onClick),
                                 {0.86f, 0.20f, 0.24f, 1.0f}, 76);
  return close;
}

}  // namespace ui

namespace ui {
engine::Button& DialogStartButton(engine::GameObject& content, const std::string& handlerName,
                                  std::function<void()> onClick) {
  return FittedButton(content, handlerName, L("START", "スタート"),
                      Layout::At({0.5f, 0.0f}, {0, 150}, {640, 170}), std::move(onClick), colors::Orange, 80);
}
}  // namespace ui
