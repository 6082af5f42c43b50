#pragma once

#include <filesystem>
#include <string>

#include "tools/soundgen/Dsp.h"

namespace soundgen {

// 16-bit mono PCM at kRate. Returns an error text, empty on success.
std::string WriteWav(const std::filesystem::path& path, const Buffer& samples);

}  // namespace soundgen
