#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class AudioFormat { Wav, Ogg };

// A sound file the game can play, as an effect or as music. The clip itself holds only what is
// known without an audio device (where it lives, its name, its length); a backend decodes the
// samples when it first needs them, so the same clip works with or without a device.
class AudioClip {
 public:
  AudioClip(std::filesystem::path path, AudioFormat format, std::optional<double> durationSeconds);

  // Reads the file's header. A missing or unreadable file logs one line and gives null.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);

  const std::filesystem::path& Path() const { return path_; }
  // The file's stem: "BallDon" for "sounds/se/BallDon.wav".
  const std::string& Name() const { return name_; }
  AudioFormat Format() const { return format_; }
  std::optional<double> DurationSeconds() const { return durationSeconds_; }

 private:
  std::filesystem::path path_;
  std::string name_;
  AudioFormat format_;
  std::optional<double> durationSeconds_;
};

using ClipHandle = std::shared_ptr<const AudioClip>;

}  // namespace engine
