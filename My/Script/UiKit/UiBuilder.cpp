/*
 * Creates the canvases, rectangles, images, labels and buttons that screens are put together from.
 * Child elements go through Node, which makes the object, copies its parent's layer and applies
 * the layout; Image and Label add a component to it, and Button sets a Label on an Image plate.
 * The builders return references to what they made, so callers finish the styling by setting
 * fields afterwards.
 */
#include "My/Script/UiKit/UiBuilder.h"

#include "My/Script/CanvasCameraLayout/CanvasFit.h"
#include "My/Script/CanvasCameraLayout/SafeAreaUI.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace ui {

engine::RectTransform& Place(engine::GameObject& object, const Layout& layout) {
  return layout.ApplyTo(object);
}

engine::GameObject& Canvas(engine::Scene& scene, const std::string& name, int sortingOrder, bool takesInput) {
  engine::GameObject& o = scene.CreateObject(name);
  o.SetLayer(5);  // "UI"
  o.AddComponent<engine::RectTransform>();
  o.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  auto& scaler = o.AddComponent<engine::CanvasScaler>();
  scaler.referenceResolution = {1080.0f, 1920.0f};
  scaler.matchWidthOrHeight = 0.5f;
  // Narrow screens match the width, the rest the height: the layout never spills sideways.
  o.AddComponent<TovrinAppTmpl::CanvasScreenAutoFix>();
  // AttachDialog looks this component up on the canvas, so a dialog's canvas needs `takesInput`
  // left true.
  if (takesInput) o.AddComponent<engine::GraphicRaycaster>();
  return o;
}

engine::GameObject& Node(engine::GameObject& parent, const std::string& name, const Layout& layout) {
  engine::GameObject& o = parent.scene().CreateObject(name, &parent.transform());
  // Copied from the parent, so what Node builds under a Canvas lands on its layer 5 too.
  o.SetLayer(parent.layer());
  Place(o, layout);
  return o;
}

engine::UiImage& Image(engine::GameObject& parent, const std::string& name, const Layout& layout,
                       glm::vec4 color) {
  auto& image = Node(parent, name, layout).AddComponent<engine::UiImage>();
  image.color = color;
  return image;
}

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, const Layout& layout, glm::vec4 color, engine::TextAnchor alignment) {
  auto& label = Node(parent, name, layout).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.alignment = alignment;
  // Keeps captions out of touch hits, so a tap on the words lands on the plate behind them.
  label.raycastTarget = false;
  return label;
}

engine::Button& Button(engine::GameObject& parent, const std::string& handlerName, const std::string& label,
                       const Layout& layout, std::function<void()> onClick, glm::vec4 color, int fontSize) {
  engine::UiImage& plate = Image(parent, handlerName, layout, color);
  auto& button = plate.gameObject().AddComponent<engine::Button>();
  button.targetGraphic = engine::Ref<engine::Graphic>(&plate);
  // Calling an empty std::function throws, so none is registered; a caller may pass nullptr and
  // add its listener later.
  if (onClick) button.onClick.AddListener(std::move(onClick));
  // Every dialog's close button is named after its handler: Escape closes the dialog as it would.
  if (handlerName == "OnClickClose") button.keyRole = engine::Button::KeyRole::Cancel;
  auto& text = Label(plate.gameObject(), "Text", label, fontSize, Layout::Fill(12.0f));
  text.bold = true;
  text.outline = true;
  text.outlineColor = {0.0f, 0.0f, 0.0f, 0.45f};
  return button;
}

engine::Button& FittedButton(engine::GameObject& parent, const std::string& handlerName,
                             const std::string& label, const Layout& layout, std::function<void()> onClick,
                             glm::vec4 color, int fontSize) {
  engine::Button& button = Button(parent, handlerName, label, layout, std::move(onClick), color, fontSize);
  // Button returns only the button, so its caption is looked up again below the plate.
  if (auto* text = button.gameObject().GetComponentInChildren<engine::Text>(true)) {
    text->bestFit = true;
    text->bestFitMinSize = 24;
    text->wrap = false;
  }
  return button;
}

engine::Text& Outlined(engine::Text& text, float width) {
  text.outline = true;
  text.outlineWidth = width;
  text.outlineColor = {0.0f, 0.0f, 0.0f, 0.5f};
  return text;
}
engine::GameObject& SafeAreaHeader(engine::GameObject& canvas) {
  Layout strip;
  strip.anchorMin = {0.0f, 1.0f};
  strip.anchorMax = {1.0f, 1.0f};
  strip.pivot = {0.5f, 1.0f};
  // The anchors span the full width and size is added to that span, so 0 means exactly as wide as
  // the canvas. The height of 0 makes the strip a line along the top edge.
  strip.size = {0.0f, 0.0f};
  engine::GameObject& header = Node(canvas, "Header", strip);
  header.AddComponent<SafeAreaUIHeader>();
  return header;
}

Layout RectAdSlot() {
  // The position is that of the centre: 24 + 300 / 2 = 174, which puts the edges at 24 and 324,
  // the latter being RectAdTop.
  return Layout::At({0.5f, 0.0f}, {0.0f, RectAdBottom + RectAdSize.y * 0.5f}, RectAdSize);
}

void KeepAboveHomeBar(engine::GameObject& element) { element.AddComponent<SafeAreaUIFooterPos>(); }

// Copies the pointers first because moving child 0 away turns child 1 into child 0, and a loop
// over live indices would skip it.
std::vector<engine::Transform*> Children(engine::GameObject& element) {
  std::vector<engine::Transform*> out;
  for (int i = 0; i < element.transform().childCount(); ++i) out.push_back(&element.transform().GetChild(i));
  return out;
}

// Reuses a group already present, so repeated calls for one object, such as from BuildDialogFrame
// and then Blink, leave a single CanvasGroup.
engine::CanvasGroup& Group(engine::GameObject& object) {
  if (auto* g = object.GetComponent<engine::CanvasGroup>()) return *g;
  return object.AddComponent<engine::CanvasGroup>();
}

}  // namespace ui
