// The build settings file, read by the game at start (--settings names any file) and by the
// server: a bad file is reported and the game runs with its servers off.
#include <string>

#include "My/Script/Manager/BuildSettings.h"
#include "fuzz/FuzzCheck.h"
#include "server/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  BuildSettings::Parse(text);
  try {
    const server::GameSettings settings = server::ParseGameSettings(text);
    // The server mounts the API and the configuration under these: never anything but a path.
    FUZZ_CHECK(settings.apiPath.starts_with("/") && settings.apiPath.ends_with("/"));
    FUZZ_CHECK(settings.configPath.starts_with("/") && settings.configPath.ends_with("/"));
  } catch (const server::SettingsError&) {
    // reported as it should be
  }
  return 0;
}
