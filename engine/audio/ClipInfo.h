#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "engine/audio/AudioClip.h"

namespace engine {

struct ClipInfo {
  AudioFormat format = AudioFormat::Wav;
  double durationSeconds = 0.0;
};

// What a sound file's header says, or why it cannot be used.
std::variant<ClipInfo, std::string> ReadClipInfo(const std::filesystem::path& path);

}  // namespace engine
