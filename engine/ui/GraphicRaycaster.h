#pragma once

#include "engine/core/Component.h"

namespace engine {

// Lets the pointer reach the canvas on the same object. A canvas without one, or with it
// disabled (while a dialog is open over the scene), is seen but never touched: presses pass
// to the canvases beneath and to the 3-D view.
class GraphicRaycaster final : public Component {};

}  // namespace engine
