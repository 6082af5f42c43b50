// A play scene before its game exists: its name and a way back to the title.
#include "My/Scenes/Scenes.h"
#include "My/Scenes/UiBuilder.h"
#include "My/Script/Controller/PlaceholderStageController.h"
#include "engine/core/Scene.h"
#include "engine/ui/GraphicRaycaster.h"

using ui::Layout;

void BuildPlaceholderStageScene(engine::Scene& scene) {
  // The canvas carries the controller as well as the widgets.
  engine::GameObject& canvas = ui::Canvas(scene, "StageCanvas", 0);
  auto& controller = canvas.AddComponent<PlaceholderStageController>();
  controller.graphicRaycaster = canvas.GetComponent<engine::GraphicRaycaster>();
  // Built before the label and the button, so that those are drawn over it.
  ui::Image(canvas, "Background", Layout::Fill(), {0.12f, 0.20f, 0.30f, 1.0f});
  ui::Label(canvas, "SceneName", scene.name(), 120, Layout::Row(0.5f, 200, 200), ui::colors::White);
  engine::Ref<PlaceholderStageController> ref(controller);
  // The button holds a Ref and tests it on each tap, so a tap that finds the controller gone does
  // nothing.
  ui::Button(canvas, "OnClickExit", "TITLE", Layout::At({0.5f, 0.5f}, {0, -200}, {560, 160}), [ref] {
    if (ref) ref->OnClickExit();
  });
}
