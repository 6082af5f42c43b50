#pragma once

#include <string>

struct SDL_Window;

namespace app {

// Gives the window the game's icon (assets/icon.png, drawn at build time); without it the
// desktop shows its default.
void SetWindowIcon(SDL_Window* window, const std::string& assetDir);

}  // namespace app
