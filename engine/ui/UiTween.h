#pragma once

#include <glm/glm.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

// UI tweens on the engine's TweenManager. Each is linked to its component, so it ends quietly
// when the object is destroyed; chain SetUpdate(true) for real-time fades of dialogs.
Tween& FadeAlpha(CanvasGroup& group, float to, double duration);
// The alpha of a graphic's colour (an image or a text), leaving its colour as it is.
Tween& FadeColorAlpha(Graphic& graphic, float to, double duration);
Tween& MoveAnchored(RectTransform& rect, glm::vec2 to, double duration);

}  // namespace engine
