#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class Scene;
class UiImage;
}  // namespace engine

// The few UI pieces the SDK stand-ins draw their ads and forms with. They live in the engine's
// own canvases, above everything the game puts on screen.
namespace engine::sdk::widgets {

using Box = RectLayout;

// A root canvas in the persistent scene. With `pixelsPerUnit` > 0 units are that many pixels
// (dp views); otherwise the canvas scales a 1080×1920 layout to the screen.
GameObject& Canvas(Scene& scene, const std::string& name, int sortingOrder, float pixelsPerUnit);
GameObject& Node(GameObject& parent, const std::string& name, const Box& box);
UiImage& Panel(GameObject& parent, const std::string& name, const Box& box, glm::vec4 color);
Text& Label(GameObject& parent, const std::string& name, const std::string& text, int fontSize,
            const Box& box, glm::vec4 color = glm::vec4(1.0f),
            TextAnchor alignment = TextAnchor::MiddleCenter);
Button& PushButton(GameObject& parent, const std::string& name, const std::string& label, const Box& box,
                   glm::vec4 color, std::function<void()> onClick, int fontSize = 48);

}  // namespace engine::sdk::widgets
