#pragma once

#include <optional>
#include <string>

namespace engine {

// Where the game keeps things. Resolved once at start from the environment (or the app's
// --data-dir), then plain values, so a test points everything at a temp folder.
class Folders {
 public:
  // persistent: XDG_DATA_HOME/brondel or ~/.local/share/brondel, or dataDirOverride.
  // cache: XDG_CACHE_HOME/brondel or ~/.cache/brondel, or <dataDirOverride>/cache.
  // assets: BRONDEL_ASSET_DIR, else <binary dir>/../assets, else
  // <prefix>/share/games/brondel for a binary installed in <prefix>/games.
  static Folders Detect(const std::optional<std::string>& dataDirOverride = std::nullopt);
  // Everything under one root: root, root/cache, assets as given. For tests and headless runs.
  static Folders Under(const std::string& root, const std::string& assets);
  // An XDG base folder: the variable when it holds an absolute path, else ~/homeRelative.
  static std::string XdgBase(const char* variable, const char* homeRelative);
  // The desktop game's log: XDG_STATE_HOME/brondel/brondel.log or ~/.local/state/brondel/brondel.log.
  static std::string LogFile();
  // The folder of the running binary ("" when the system does not say).
  static std::string ExecutableDir();

  const std::string& persistentData() const { return persistentData_; }
  const std::string& temporaryCache() const { return temporaryCache_; }
  const std::string& assets() const { return assets_; }

  // Creates the persistent and cache folders when missing; false (and a log line) if one fails.
  bool EnsureWritable() const;

  void SetPersistentData(std::string path) { persistentData_ = std::move(path); }
  void SetTemporaryCache(std::string path) { temporaryCache_ = std::move(path); }
  void SetAssets(std::string path) { assets_ = std::move(path); }

 private:
  std::string persistentData_;
  std::string temporaryCache_;
  std::string assets_;
};

}  // namespace engine
