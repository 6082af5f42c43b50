/*
 * Builds ready-made controls from nodes, images, buttons and labels. Each builder creates the
 * objects, adds the script component, wires its references and returns that component for the
 * caller to set up further. VolumeSlider and Switch share SliderParts for rail, fill and handle.
 * Placement uses anchors as fractions of the parent plus a size; where the anchors lie apart, the
 * size is added to the stretch between them, so a negative one acts as a margin.
 */
#include "My/Script/UIParts/PartWidgets.h"

#include <algorithm>
#include <string>

#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "My/Script/UIParts/TabButton.h"
#include "My/Script/UIParts/TextLocalizer.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {

// A segment's plate: dark enough that its white label reads (it was white on light grey).
constexpr glm::vec4 SegmentPlate{0.25f, 0.32f, 0.50f, 1.0f};

// Rail, fill and handle of a slider inside `object`, which becomes the slider.
engine::Slider& SliderParts(engine::GameObject& object, float handleSize, glm::vec4 rail, glm::vec4 fill,
                            bool wholeNumbers) {
  auto& track = object.AddComponent<engine::UiImage>();
  track.color = rail;
  auto& slider = object.AddComponent<engine::Slider>();
  slider.wholeNumbers = wholeNumbers;
  slider.targetGraphic = engine::Ref<engine::Graphic>(&track);

  engine::GameObject& fillArea = ui::Node(object, "Fill Area", ui::Layout::Fill());
  engine::UiImage& fillImage = ui::Image(fillArea, "Fill", ui::Layout::Fill(), fill);
  // The fill lies over the rail and must not catch the taps meant for the slider.
  fillImage.raycastTarget = false;
  auto* fillRect = fillImage.GetComponent<engine::RectTransform>();
  // Both horizontal anchors at the left end give the fill no width to begin with; the slider gets
  // it as fillRect below.
  fillRect->anchorMax = {0.0f, 1.0f};
  fillRect->sizeDelta = {0.0f, 0.0f};

  // The handle's centre travels between the rail's ends less half a handle, so it never
  // hangs over the edge.
  ui::Layout area = ui::Layout::Fill();
  // A handle of 60 on a rail 400 long leaves an area of 340, which is 30 in from each end.
  area.size = {-handleSize, 0.0f};
  engine::GameObject& handleArea = ui::Node(object, "Handle Slide Area", area);
  ui::Layout knob;
  knob.anchorMin = {0.0f, 0.5f};
  knob.anchorMax = {0.0f, 0.5f};
  knob.size = {handleSize, handleSize};
  engine::UiImage& handle = ui::Image(handleArea, "Handle", knob, ui::colors::White);
  slider.fillRect = fillRect;
  slider.handleRect = handle.GetComponent<engine::RectTransform>();
  return slider;
}

}  // namespace

namespace ui {

SegmentController& Segments(engine::GameObject& parent, const std::string& name, const Layout& layout,
                            const std::vector<std::string>& labels, bool noEventIfSelected, int fontSize) {
  engine::GameObject& row = Node(parent, name, layout);
  auto& seg = row.AddComponent<SegmentController>();
  seg.isNoEventIfSelected = noEventIfSelected;
  const float n = static_cast<float>(std::max<std::size_t>(labels.size(), 1));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    Layout cell;
    // Each segment takes an equal share of the row: with four labels, segment 1 spans 0.25 to 0.5
    // of the width. The size then takes 8 units off, which leaves a gap between neighbours.
    cell.anchorMin = {static_cast<float>(i) / n, 0.0f};
    cell.anchorMax = {static_cast<float>(i + 1) / n, 1.0f};
    cell.size = {-8.0f, 0.0f};
    engine::Button& b =
        Button(row, name + "_" + std::to_string(i), labels[i], cell, nullptr, SegmentPlate, fontSize);
    engine::UiImage& marker =
        Image(b.gameObject(), "Focus", Layout::Row(0.0f, 6.0f, 12.0f, 10.0f), colors::Gold);
    marker.raycastTarget = false;
    marker.gameObject().SetActive(false);
    // Both lists grow in the same turn, so one index means the same segment in btnSegItems and
    // objFocuses.
    seg.btnSegItems.emplace_back(&b);
    seg.objFocuses.emplace_back(&marker.gameObject());
  }
  return seg;
}

SettingSlider& VolumeSlider(engine::GameObject& parent, const std::string& name, const Layout& layout) {
  engine::GameObject& box = Node(parent, name, layout);
  // A layout that stretches vertically can have a height of 0 or less, which is no measure for the
  // icon and handle; they are then sized as for 100.
  const float h = layout.size.y > 0.0f ? layout.size.y : 100.0f;
  engine::UiImage& icon =
      Image(box, "Icon", Layout::At({0.0f, 0.5f}, {h / 2.0f, 0.0f}, {h, h}), colors::White);
  icon.raycastTarget = false;
  icon.texture = SpeakerIcon(true);
  Layout rail;
  rail.anchorMin = {0.0f, 0.5f};
  rail.anchorMax = {1.0f, 0.5f};
  // For h = 100 the icon takes the first 100 units. The rail is 160 narrower than the box and
  // moved 65 to the right, so it starts 145 in, ends 15 before the right edge and is 28 high.
  rail.position = {(h + 30.0f) / 2.0f, 0.0f};
  rail.size = {-(h + 30.0f + h * 0.3f), h * 0.28f};
  engine::GameObject& sliderObject = Node(box, "Slider", rail);
  engine::Slider& slider =
      SliderParts(sliderObject, h * 0.6f, {0.25f, 0.28f, 0.36f, 1.0f}, colors::Orange, false);
  auto& setting = sliderObject.AddComponent<SettingSlider>();
  setting.slider = &slider;
  setting.imageIcon = &icon;
  setting.spriteIconOn = SpeakerIcon(true);
  setting.spriteIconOff = SpeakerIcon(false);
  // The group sits on the box and not on the slider object, so that it covers the icon too.
  setting.canvGp = &Group(box);
  return setting;
}

SettingSlider& Switch(engine::GameObject& parent, const std::string& name, const Layout& layout) {
  engine::GameObject& box = Node(parent, name, layout);
  const float h = layout.size.y > 0.0f ? layout.size.y : 80.0f;
  // Whole-number steps make this slider a switch, as the handle cannot rest between two values.
  // There is no icon here, so the image and sprite fields of the setting stay unset.
  engine::Slider& slider =
      SliderParts(box, h * 0.9f, {0.30f, 0.32f, 0.38f, 1.0f}, {0.25f, 0.75f, 0.40f, 1.0f}, true);
  auto& setting = box.AddComponent<SettingSlider>();
  setting.slider = &slider;
  setting.canvGp = &Group(box);
  return setting;
}

TabButton& Tab(engine::GameObject& parent, const std::string& name, const std::string& caption,
               const Layout& layout, int tabIndex, int fontSize) {
  engine::Button& b = Button(parent, name, caption, layout, nullptr, colors::Panel, fontSize);
  auto& tab = b.gameObject().AddComponent<TabButton>();
  tab.tabIndex = tabIndex;
  tab.colorSelectedColor = colors::Gold;
  tab.colorDefault = colors::Grey;
  // This relies on Button making the caption its first child; with another child in front, the tab
  // would not get its text.
  tab.textCaptions.emplace_back(
      b.gameObject().transform().GetChild(0).gameObject().GetComponent<engine::Text>());
  engine::UiImage& bar = Image(b.gameObject(), "Focus", Layout::Row(0.0f, 5.0f, 10.0f), colors::Gold);
  bar.raycastTarget = false;
  // The bar starts hidden and is handed over as objFocus, so no tab looks selected until one is
  // chosen.
  bar.gameObject().SetActive(false);
  tab.objFocus = &bar.gameObject();
  return tab;
}

EffectTextFixed& FixedEffectLabel(engine::GameObject& parent, const std::string& name,
                                  const std::string& text, int fontSize, const Layout& layout,
                                  glm::vec4 color) {
  engine::Text& label = Label(parent, name, text, fontSize, layout, color);
  label.bold = true;
  label.outline = true;
  auto& anim = label.gameObject().AddComponent<engine::AnimatedText>();
  anim.duration = 0.3;
  anim.popFrom = 0.6f;
  auto& fx = label.gameObject().AddComponent<EffectTextFixed>();
  fx.animText = &anim;
  return fx;
}

EffectText& PopupText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      int fontSize, const Layout& layout, glm::vec4 color) {
  engine::Text& label = Label(parent, name, text, fontSize, layout, color);
  label.bold = true;
  label.outline = true;
  // The label is made invisible through its alpha and its object stays active, so the layout's
  // text is there to be replayed.
  label.effectAlpha = 0.0f;
  auto& anim = label.gameObject().AddComponent<engine::AnimatedText>();
  anim.duration = 0.35;
  // Unlike the fixed label, the pop-up gets a hold, a fade-out and a rise of 90 units, as it has
  // to leave the screen again.
  anim.holdTime = 0.5;
  anim.fadeOutDuration = 0.3;
  anim.rise = {0.0f, 90.0f};
  auto& fx = label.gameObject().AddComponent<EffectText>();
  fx.animText = &anim;
  return fx;
}

TextLocalizer& LocalizedLabel(engine::GameObject& parent, const std::string& name, const std::string& english,
                              const std::string& japanese, int fontSize, const Layout& layout,
                              glm::vec4 color) {
  // The label starts in English with its line breaks applied, while the localizer below receives
  // both strings as they were passed in.
  engine::Text& label = Label(parent, name, TextLocalizer::WithLineBreaks(english), fontSize, layout, color);
  auto& loc = label.gameObject().AddComponent<TextLocalizer>();
  loc.sEnglish = english;
  loc.sJapanese = japanese;
  return loc;
}

}  // namespace ui
