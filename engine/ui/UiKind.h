#pragma once

#include <cstdint>

namespace engine {

// The component tags of the UI (Component::kindTag), read by the layout walk.
enum class UiKind : std::uint8_t { None = 0, RectTransform, Graphic, CanvasGroup, RectMask, Canvas };

}  // namespace engine
