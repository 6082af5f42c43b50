/*
 * Sends a positive size to the current platform's device, if there is one and its size differs,
 * then to Screen with a DPI computed from that size.
 */
#include "engine/platform/ScreenSize.h"

#include "engine/core/Screen.h"
#include "engine/platform/PlatformServices.h"

namespace engine {

void ApplyScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;  // minimised: keep the last real size
  if (auto* platform = PlatformServices::Current()) {
    Device& device = platform->device;
    if (device.screenWidth() != width || device.screenHeight() != height) device.ResizeScreen(width, height);
  }
  Screen::Set(width, height);
  Screen::SetDpi(Screen::PhoneDpi(width, height));
}

}  // namespace engine
