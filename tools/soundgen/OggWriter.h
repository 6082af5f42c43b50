#pragma once

#include <filesystem>
#include <string>

#include "tools/soundgen/Dsp.h"

namespace soundgen {

// Stereo Ogg Vorbis at kRate, variable bit rate at `quality` (-0.1 .. 1). Returns an error
// text, empty on success.
std::string WriteOgg(const std::filesystem::path& path, const Stereo& audio, float quality,
                     const std::string& title);

}  // namespace soundgen
