/*
 * Builds a clip from a file's header alone: Load turns ReadClipInfo's error text into a warning
 * and a null handle.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/ClipInfo.h"
#include "engine/core/Log.h"

namespace engine {

// name_ is taken from path_, not from the moved-from parameter, so path_ must stay declared before
// name_.
AudioClip::AudioClip(std::filesystem::path path, AudioFormat format,
                     std::optional<double> durationSeconds)
    : path_(std::move(path)),
      name_(path_.stem().string()),
      format_(format),
      durationSeconds_(durationSeconds) {}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path) {
  auto info = ReadClipInfo(path);
  if (auto* error = std::get_if<std::string>(&info)) {
    Log::Warning("audio: cannot load clip '" + path.string() + "': " + *error);
    return nullptr;
  }
  const auto& clip = std::get<ClipInfo>(info);
  return std::make_shared<AudioClip>(path, clip.format, clip.durationSeconds);
}

}  // namespace engine
