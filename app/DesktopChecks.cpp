/*
 * Checks and helpers around opening a window: whether a display is configured, which data folder
 * applies, and a message box for the player.
 */
#include "app/DesktopChecks.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>

#include "engine/platform/Folders.h"

namespace app {
namespace {
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  // A variable that is set but empty counts as unset, so "DISPLAY=" names no display.
  return value && *value;
}
}  // namespace

std::string MissingDisplay(const AppOptions& options) {
  if (options.headless) return {};
#ifdef __EMSCRIPTEN__
  return {};  // the page is the display
#endif
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER")) return {};
  return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start it "
         "from a desktop session, or use --headless";
}

std::string DataFolder(const AppOptions& options) {
  // An empty option becomes nullopt, which leaves the choice of folder to Detect.
  return engine::Folders::Detect(options.dataDir.empty() ? std::nullopt : std::optional<std::string>(options.dataDir))
      .persistentData();
}

bool ShowMessageBox(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace app
