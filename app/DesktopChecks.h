#pragma once

#include <string>

#include "app/AppOptions.h"

namespace app {

// Why a run with a window cannot have one: no X or Wayland display and no video driver asked
// for (SDL would fall back to an invisible off-screen window and run it for ever). Empty when
// the run may go on: headless runs, a display, or an explicit SDL_VIDEODRIVER.
std::string MissingDisplay(const AppOptions& options);

// The data folder the run will use: --data-dir, else the XDG data home.
std::string DataFolder(const AppOptions& options);

// Tells the player in a message box, where there is a display to show one; false without.
bool ShowMessageBox(const std::string& title, const std::string& text);

}  // namespace app
