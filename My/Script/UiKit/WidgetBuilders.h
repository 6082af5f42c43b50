#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "My/Script/UiKit/UiBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

class Blinking;
class MultiImageButton;

// One call per widget for the scene builders and the UI parts, in the 1080×1920 reference space.
// They set the widgets' fields while the scene is being built, before anything wakes. The UI
// parts' own widgets are built by My/Script/UIParts/PartWidgets.h.
namespace ui {

// A plate, an optional icon and a caption that dim together.
MultiImageButton& ImageButton(engine::GameObject& parent, const std::string& handlerName,
                              const std::string& label, const Layout& layout, std::function<void()> onClick,
                              glm::vec4 color = colors::Orange, engine::TexturePtr icon = nullptr,
                              int fontSize = 56);
// Makes `object` blink (adds the canvas group it fades).
Blinking& Blink(engine::GameObject& object, float fromAlpha = 1.0f, float toAlpha = 0.0f,
                float during = 1.0f);
// White-on-clear speaker pictures, tinted by the image colour.
engine::TexturePtr SpeakerIcon(bool on);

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
