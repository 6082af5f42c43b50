#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips everything below this element to its rectangle, for drawing and for the pointer. A
// scroll view's viewport carries one (ScrollRect adds it when the layout forgot).
class RectMask final : public Component {};

}  // namespace engine
