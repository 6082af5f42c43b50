/*
 * Cuts rectangles out of a captured picture and writes pictures to disk, leaving pixel copying and
 * encoding to ImageCodec.
 */
#include "engine/render/ScreenCapture.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/ImageCodec.h"

namespace engine {

// In a capture 100 rows high, y = 10 with height 20 starts at row 100 - 30 = 70.
Image CopyScreenRect(const Image& capture, int x, int y, int width, int height) {
  // The image's rows run from the top; the screen's y from the bottom.
  const int top = capture.height - (y + height);
  return ImageCodec::CopyBlock(capture, x, top, width, height, 3);
}

bool WriteImageFile(const Image& image, const std::string& file) {
  std::string lower = file;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // non-ASCII bytes of a name can give.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto endsWith = [&](const std::string& suffix) {
    return lower.size() >= suffix.size() &&
           lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  const bool ok = endsWith(".jpg") || endsWith(".jpeg") ? ImageCodec::WriteJpeg(image, file)
                                                        : ImageCodec::WritePng(image, file);
  if (!ok) Log::Warning("cannot write the picture '" + file + "'");
  return ok;
}

}  // namespace engine
