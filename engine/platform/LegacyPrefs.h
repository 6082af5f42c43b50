#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The older release's plain settings, read once by the migration and never written:
// "legacy_prefs.json" in the persistent data folder, an object of key → number or string.
// A missing or malformed file reads as empty.
class LegacyPrefs {
 public:
  static constexpr const char* kFileName = "legacy_prefs.json";

  LegacyPrefs() = default;
  // Reads <folder>/legacy_prefs.json.
  static LegacyPrefs LoadFrom(const std::string& folder);
  // The same from text (a test, or a file already read).
  static LegacyPrefs Parse(std::string_view json);

  bool HasKey(std::string_view key) const;
  // The value, or the default when absent or of another type (a float key read as int gives
  // the default, as the older store did).
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  std::size_t Count() const { return values_.size(); }

 private:
  std::map<std::string, std::variant<std::int64_t, double, std::string>, std::less<>> values_;
};

}  // namespace engine
