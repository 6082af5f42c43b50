#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "My/Script/UiKit/UiBuilder.h"

class EffectText;
class EffectTextFixed;
class SegmentController;
class SettingSlider;
class TabButton;
class TextLocalizer;

// One call per UI part for the scene builders, in the 1080×1920 reference space: the part's
// widgets laid out and its fields set while the scene is being built, before anything wakes.
namespace ui {

// Segments side by side, left to right in index order, each with a gold marker along its foot.
SegmentController& Segments(engine::GameObject& parent, const std::string& name, const Layout& layout,
                            const std::vector<std::string>& labels, bool noEventIfSelected = true,
                            int fontSize = 40);
// A 0..1 volume slider with a speaker icon on its left that shows when the volume is off.
SettingSlider& VolumeSlider(engine::GameObject& parent, const std::string& name, const Layout& layout);
// An on/off switch: a two-position slider that a tap flips.
SettingSlider& Switch(engine::GameObject& parent, const std::string& name, const Layout& layout);
TabButton& Tab(engine::GameObject& parent, const std::string& name, const std::string& caption,
               const Layout& layout, int tabIndex, int fontSize = 44);
// The timer or a counter of a game screen.
EffectTextFixed& FixedEffectLabel(engine::GameObject& parent, const std::string& name,
                                  const std::string& text, int fontSize, const Layout& layout,
                                  glm::vec4 color = colors::White);
// A pop-up that rises and fades after each play; hidden until first played.
EffectText& PopupText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      int fontSize, const Layout& layout, glm::vec4 color = colors::Gold);
// A label in the device's language; the English text is also the layout's text.
TextLocalizer& LocalizedLabel(engine::GameObject& parent, const std::string& name, const std::string& english,
                              const std::string& japanese, int fontSize, const Layout& layout,
                              glm::vec4 color = colors::White);

}  // namespace ui
