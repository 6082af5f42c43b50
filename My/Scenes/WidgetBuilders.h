#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "My/Scenes/UiBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

class Blinking;
class EffectText;
class EffectTextFixed;
class MultiImageButton;
class SegmentController;
class SettingSlider;
class TabButton;
class TextLocalizer;
class WallMatChanger;

// One call per widget for the scene builders, in the 1080×1920 reference space. They set the
// widgets' fields while the scene is being built, before anything wakes.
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
// A plate, an optional icon and a caption that dim together.
MultiImageButton& ImageButton(engine::GameObject& parent, const std::string& handlerName,
                              const std::string& label, const Layout& layout, std::function<void()> onClick,
                              glm::vec4 color = colors::Orange, engine::TexturePtr icon = nullptr,
                              int fontSize = 56);
// Makes `object` blink (adds the canvas group it fades).
Blinking& Blink(engine::GameObject& object, float fromAlpha = 1.0f, float toAlpha = 0.0f,
                float during = 1.0f);
// A label in the device's language; the English text is also the layout's text.
TextLocalizer& LocalizedLabel(engine::GameObject& parent, const std::string& name, const std::string& english,
                              const std::string& japanese, int fontSize, const Layout& layout,
                              glm::vec4 color = colors::White);

// White-on-clear speaker pictures, tinted by the image colour.
engine::TexturePtr SpeakerIcon(bool on);
// A white padlock, tinted by the image colour (80×96 pixels).
engine::TexturePtr LockIcon();

}  // namespace ui

// The looks a player can choose for the hoop wall, in stored-flag order.
inline constexpr int WallLookCount = 3;
inline constexpr std::array<const char*, WallLookCount> WallLookNamesEN{"Brick", "Concrete", "Wood"};
inline constexpr std::array<const char*, WallLookCount> WallLookNamesJP{
    "\xE3\x83\xAC\xE3\x83\xB3\xE3\x82\xAC",                                      // レンガ
    "\xE3\x82\xB3\xE3\x83\xB3\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\x88",  // コンクリート
    "\xE3\x82\xA6\xE3\x83\x83\xE3\x83\x89"};                                     // ウッド
// Red brick, grey concrete panels, dark wooden slats; the textures are painted once and shared,
// the look `shownFirst` at once in the background, the others when they are first shown.
std::vector<engine::Material> WallLookMaterials(int shownFirst = 0);
// Starts painting a look on a worker thread before any scene asks for it.
void PaintWallLookAhead(int look);
// A box wall at `position` (world units) showing the stored look.
WallMatChanger& BuildHoopWall(engine::Scene& scene, const std::string& name, const glm::vec3& position,
                              const glm::vec3& size, engine::Transform* parent = nullptr);
