#pragma once

#include <string>

#include "engine/core/Image.h"

namespace engine {

// A rectangle of a captured screen, given in screen pixels with the origin at the bottom left
// (as the UI's corners are), as a new RGB image. The rectangle is cut to the capture; empty
// when nothing of it is on the screen.
Image CopyScreenRect(const Image& capture, int x, int y, int width, int height);

// PNG, or JPEG (default quality) when the name ends in .jpg or .jpeg, any case.
bool WriteImageFile(const Image& image, const std::string& file);

}  // namespace engine
