/*
 * Works out the data, cache, asset and log locations from the environment and the binary's own
 * path. Detect picks each folder by falling through a list of candidates, while Under takes them
 * as given. Both only compute paths; nothing is created until EnsureWritable is called.
 */
#include "engine/platform/Folders.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

constexpr const char* kAppFolder = "brondel";
// Where an install puts the assets, below the prefix that holds the binary's folder.
constexpr const char* kInstalledAssets = BRONDEL_INSTALLED_ASSET_DIR;

// An unset variable and an empty one look the same to callers, so both fall through to the next
// choice.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

std::string Folders::XdgBase(const char* variable, const char* homeRelative) {
  // XDG says a relative value is invalid and must be ignored.
  std::string value = Env(variable);
  if (!value.empty() && value.front() == '/') return value;
  std::string home = Env("HOME");
  // With neither variable usable the result is still absolute, such as "/tmp/.cache".
  if (home.empty()) home = "/tmp";
  return Files::Join(home, homeRelative);
}

std::string Folders::LogFile() {
  return Files::Join(Files::Join(XdgBase("XDG_STATE_HOME", ".local/state"), kAppFolder), "brondel.log");
}

std::string Folders::ExecutableDir() {
  char buffer[PATH_MAX];
  // readlink adds no terminator, so one byte is kept free for the one written below.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  buffer[n] = '\0';
  return Files::ParentOf(buffer);
}

Folders Folders::Detect(const std::optional<std::string>& dataDirOverride) {
  Folders folders;
  if (dataDirOverride && !dataDirOverride->empty()) {
    folders.persistentData_ = *dataDirOverride;
    folders.temporaryCache_ = Files::Join(*dataDirOverride, "cache");
  } else {
    folders.persistentData_ = Files::Join(XdgBase("XDG_DATA_HOME", ".local/share"), kAppFolder);
    folders.temporaryCache_ = Files::Join(XdgBase("XDG_CACHE_HOME", ".cache"), kAppFolder);
  }

  std::string assets = Env("BRONDEL_ASSET_DIR");
  if (assets.empty()) {
    std::string exeDir = ExecutableDir();
    std::string beside = exeDir.empty() ? std::string() : Files::Join(exeDir, "../assets");
    // A binary in /opt/g/bin tries /opt/g/bin/../assets first; without that folder the prefix is
    // /opt/g. This last choice is not checked for existence.
    if (!beside.empty() && Files::IsDirectory(beside)) {
      assets = beside;
    } else if (!exeDir.empty()) {
      // An installed binary sits one folder below the prefix (<prefix>/games).
      assets = Files::Join(Files::ParentOf(exeDir), kInstalledAssets);
    } else {
      assets = Files::Join("/usr", kInstalledAssets);
    }
  }
  folders.assets_ = assets;
  return folders;
}

Folders Folders::Under(const std::string& root, const std::string& assets) {
  Folders folders;
  folders.persistentData_ = root;
  folders.temporaryCache_ = Files::Join(root, "cache");
  folders.assets_ = assets;
  return folders;
}

bool Folders::EnsureWritable() const {
  bool ok = Files::CreateDirectories(persistentData_);
  // The cache call stands left of &&, so it runs even when the first folder failed, and both
  // failures get logged.
  return Files::CreateDirectories(temporaryCache_) && ok;
}

}  // namespace engine
