#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiKind.h"

namespace engine {

// Clips everything below this element to its rectangle, for drawing and for the pointer. A
// scroll view's viewport carries one (ScrollRect adds it when the layout forgot).
class RectMask final : public Component {
 public:
  RectMask() { SetKindTag(static_cast<std::uint8_t>(UiKind::RectMask)); }
};

}  // namespace engine
