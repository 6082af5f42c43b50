/*
 * Reads strings and integers from the running SdkRuntime's preference store, after the class name
 * has matched and Init has succeeded.
 */
#include "engine/sdk/PreferencesPlugin.h"

#include <stdexcept>

#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {
namespace {
SharedPreferences& Store() {
  SdkRuntime* runtime = SdkRuntime::Current();
  if (!runtime) throw std::runtime_error("no current activity");
  return runtime->prefs();
}
}  // namespace

PreferencesPlugin::PreferencesPlugin(const std::string& className) {
  if (className != ClassName) throw std::runtime_error("class not found: " + className);
}

void PreferencesPlugin::Init() {
  // Called only for its exception: without a runtime the flag stays false and later reads throw
  // too.
  Store();
  initialised_ = true;
}

std::string PreferencesPlugin::GetString(const std::string& key, const std::string& defaultValue) const {
  if (!initialised_) throw std::runtime_error("getString before init");
  // The store is looked up on each read, so no reference outlives the runtime.
  return Store().GetString(key, defaultValue);
}

std::int32_t PreferencesPlugin::GetInt(const std::string& key, std::int32_t defaultValue) const {
  if (!initialised_) throw std::runtime_error("getInt before init");
  return Store().GetInt(key, defaultValue);
}

}  // namespace engine::sdk
