/*
 * Loads icon.png from the asset folder and gives it to the window; on failure the window keeps the
 * icon it had.
 */
#include "app/WindowIcon.h"

#include <SDL.h>

#include "engine/platform/Files.h"
#include "engine/platform/ImageCodec.h"

namespace app {

void SetWindowIcon(SDL_Window* window, const std::string& assetDir) {
  std::optional<engine::Image> icon =
      engine::ImageCodec::DecodeFile(engine::Files::Join(assetDir, "icon.png"));
  if (!window || !icon || icon->channels != 4) return;
  // The surface borrows icon's pixels, four bytes each: a 64 wide image has 256 byte rows.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height,
                                                            32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

}  // namespace app
