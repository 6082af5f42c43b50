#pragma once

namespace engine {

// The screen changed size (a window resized or made fullscreen, or a script's resize): the
// engine's screen and the device facts follow, and what was fitted to the old size fits again.
void ApplyScreenSize(int width, int height);

}  // namespace engine
