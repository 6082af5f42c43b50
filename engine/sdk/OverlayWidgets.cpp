/*
 * Builds the canvases, panels, labels and buttons of the SDK overlays as scene objects. Node is
 * the common base: it creates a child on the UI layer and applies its box, Panel and Label add one
 * graphic to it, and PushButton combines both. The returned references let callers adjust a
 * component after it is built.
 */
#include "engine/sdk/OverlayWidgets.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace engine::sdk::widgets {
namespace {
constexpr int UiLayer = 5;
}

GameObject& Canvas(Scene& scene, const std::string& name, int sortingOrder, float pixelsPerUnit) {
  GameObject& o = scene.CreateObject(name);
  o.SetLayer(UiLayer);
  o.AddComponent<RectTransform>();
  // The engine prefix is needed because this function's own name hides the Canvas type here.
  auto& canvas = o.AddComponent<engine::Canvas>();
  canvas.sortingOrder = sortingOrder;
  // A positive value fixes the scale and adds no CanvasScaler; zero or less hands the scale to a
  // scaler instead.
  if (pixelsPerUnit > 0.0f) {
    canvas.scaleFactor = pixelsPerUnit;
  } else {
    auto& scaler = o.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1080.0f, 1920.0f};
    scaler.matchWidthOrHeight = 0.5f;
  }
  o.AddComponent<GraphicRaycaster>();
  return o;
}

GameObject& Node(GameObject& parent, const std::string& name, const Box& box) {
  GameObject& o = parent.scene().CreateObject(name, &parent.transform());
  o.SetLayer(UiLayer);
  box.ApplyTo(o);
  return o;
}

UiImage& Panel(GameObject& parent, const std::string& name, const Box& box, glm::vec4 color) {
  auto& image = Node(parent, name, box).AddComponent<UiImage>();
  image.color = color;
  return image;
}

Text& Label(GameObject& parent, const std::string& name, const std::string& text, int fontSize,
            const Box& box, glm::vec4 color, TextAnchor alignment) {
  auto& label = Node(parent, name, box).AddComponent<Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.alignment = alignment;
  // The text takes no pointer hits, so a press on a button's caption reaches the plate beneath it.
  label.raycastTarget = false;
  return label;
}

Button& PushButton(GameObject& parent, const std::string& name, const std::string& label, const Box& box,
                   glm::vec4 color, std::function<void()> onClick, int fontSize) {
  UiImage& plate = Panel(parent, name, box, color);
  auto& button = plate.gameObject().AddComponent<Button>();
  button.targetGraphic = Ref<Graphic>(&plate);
  // An empty function is not registered, so a button without an action can still be drawn.
  if (onClick) button.onClick.AddListener(std::move(onClick));
  Text& text = Label(plate.gameObject(), "Text", label, fontSize, Box::Fill(8.0f));
  text.bold = true;
  return button;
}

}  // namespace engine::sdk::widgets
