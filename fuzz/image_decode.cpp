// Image decoding as the game meets it on downloaded sign-board pictures (PNG or JPEG).
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/ImageCodec.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::Log::SetMuted(true), true);
  (void)quiet;
  const auto image = engine::ImageCodec::Decode(std::vector<std::uint8_t>(data, data + size));
  if (!image) return 0;
  FUZZ_CHECK(image->width > 0 && image->height > 0 && image->channels == 4);
  FUZZ_CHECK(image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 4);
  return 0;
}
