/*
 * Tracks the newest renderer in a file-wide pointer and saves captured frames to image files.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/ScreenCapture.h"

namespace engine {
namespace {
Renderer* current = nullptr;
}

Renderer::Renderer() {
  current = this;
}

Renderer::~Renderer() {
  // An older renderer going away must not unregister a newer one.
  if (current == this) current = nullptr;
}

Renderer* Renderer::Current() {
  return current;
}

bool Renderer::SaveScreenshot(const std::string& file) {
  Image picture;
  if (!Capture(picture)) {
    Log::Warning("screenshot '" + file + "': nothing has been drawn");
    return false;
  }
  return WriteImageFile(picture, file);
}

}  // namespace engine
