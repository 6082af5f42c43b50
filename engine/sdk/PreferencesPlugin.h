#pragma once

#include <cstdint>
#include <string>

namespace engine::sdk {

// The app's own small platform-side class that reads the default preference store, reached by
// its fully qualified name the way a phone app calls a native class. Constructing a handle for a
// name that no class answers to throws, as does a call before "init"; the caller turns every
// failure into its default.
class PreferencesPlugin {
 public:
  // The one class name this platform answers to.
  static constexpr const char* ClassName = "jp.tovrin.plugin.SharedPreferencesHelper";

  explicit PreferencesPlugin(const std::string& className);

  // "init" with the current activity.
  void Init();
  // "getString" / "getInt": the stored value, or the default when absent or of another type.
  std::string GetString(const std::string& key, const std::string& defaultValue) const;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) const;

 private:
  bool initialised_ = false;
};

}  // namespace engine::sdk
