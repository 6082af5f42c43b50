#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class CanvasGroup;
class RectTransform;
class Scene;
class UiImage;
}  // namespace engine

// Small helpers that the scene builders use to lay out screens in the 1080×1920 reference space.
namespace ui {

// Where a rectangle sits in its parent: anchors, pivot, position and size as on a layout sheet.
using Layout = engine::RectLayout;

namespace colors {
inline constexpr glm::vec4 Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 Dim{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr glm::vec4 Panel{0.10f, 0.13f, 0.22f, 1.0f};
inline constexpr glm::vec4 Orange{0.98f, 0.55f, 0.16f, 1.0f};
inline constexpr glm::vec4 Blue{0.20f, 0.47f, 0.93f, 1.0f};
inline constexpr glm::vec4 Red{0.86f, 0.20f, 0.24f, 1.0f};
inline constexpr glm::vec4 Gold{1.0f, 0.82f, 0.25f, 1.0f};
inline constexpr glm::vec4 Grey{0.55f, 0.58f, 0.64f, 1.0f};
}  // namespace colors

// The rectangle ad's own slot: a band at the bottom of the safe area, in the 1080×1920 reference
// space. The panels it shows over (pause, results) keep their words and buttons above it.
inline constexpr glm::vec2 RectAdSize{900.0f, 300.0f};
inline constexpr float RectAdBottom = 24.0f;                    // above the safe area's bottom edge
inline constexpr float RectAdTop = RectAdBottom + RectAdSize.y;  // nothing of a panel below this
// The slot as a layout on a full-screen canvas; lift it with KeepAboveHomeBar.
Layout RectAdSlot();

// A screen-overlay canvas scaled from the 1080×1920 reference, with a raycaster when it takes input.
engine::GameObject& Canvas(engine::Scene& scene, const std::string& name, int sortingOrder,
                           bool takesInput = true);
// An empty rectangle (a group or container).
engine::GameObject& Node(engine::GameObject& parent, const std::string& name, const Layout& layout);
engine::RectTransform& Place(engine::GameObject& object, const Layout& layout);
engine::UiImage& Image(engine::GameObject& parent, const std::string& name, const Layout& layout,
                       glm::vec4 color);
engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, const Layout& layout, glm::vec4 color = colors::White,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A rounded-looking button: a coloured plate with a centred label, named after its handler.
engine::Button& Button(engine::GameObject& parent, const std::string& handlerName, const std::string& label,
                       const Layout& layout, std::function<void()> onClick, glm::vec4 color = colors::Orange,
                       int fontSize = 56);
// A button whose caption shrinks to fit narrow plates instead of wrapping.
engine::Button& FittedButton(engine::GameObject& parent, const std::string& handlerName,
                             const std::string& label, const Layout& layout, std::function<void()> onClick,
                             glm::vec4 color, int fontSize);
// A soft dark outline that keeps light text readable over pictures.
engine::Text& Outlined(engine::Text& text, float width = 3.0f);
engine::CanvasGroup& Group(engine::GameObject& object);
// A full-width strip along the canvas top: what is laid out in it moves down below a notch.
engine::GameObject& SafeAreaHeader(engine::GameObject& canvas);
// A bottom element rises above the home bar by the safe area's bottom inset.
void KeepAboveHomeBar(engine::GameObject& element);
// The element's children as they are now (safe to re-parent while walking).
std::vector<engine::Transform*> Children(engine::GameObject& element);

}  // namespace ui
