/*
 * Loads a flat JSON settings file into a map and answers typed lookups from it. LoadFrom reads the
 * file and hands the text to Parse, which uses JsonReader to sort fields into 64-bit integers,
 * doubles and strings. The getters then return the stored value only when its type suits the
 * request, otherwise the caller's default.
 */
#include "engine/platform/LegacyPrefs.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonReader.h"

namespace engine {

LegacyPrefs LegacyPrefs::LoadFrom(const std::string& folder) {
  std::string path = Files::Join(folder, kFileName);
  // No file yields an empty set without the warning that Parse logs for bad text.
  if (!Files::Exists(path)) return {};
  auto text = Files::ReadText(path);
  if (!text) return {};
  LegacyPrefs prefs = Parse(*text);
  return prefs;
}

LegacyPrefs LegacyPrefs::Parse(std::string_view json) {
  LegacyPrefs prefs;
  JsonReader reader;
  if (!reader.ParseObject(json)) {
    Log::Warning("older settings are not a JSON object; reading them as empty");
    return prefs;
  }
  for (const std::string& key : reader.Keys()) {
    switch (reader.KindOf(key)) {
      // An integer too large for int64 makes Read return false, so the key is left out and HasKey
      // reports it as absent.
      case JsonReader::Kind::Integer: {
        std::int64_t v = 0;
        if (reader.Read(key, v)) prefs.values_[key] = v;
        break;
      }
      case JsonReader::Kind::Float: {
        double v = 0;
        if (reader.Read(key, v)) prefs.values_[key] = v;
        break;
      }
      case JsonReader::Kind::String: {
        std::string v;
        if (reader.Read(key, v)) prefs.values_[key] = std::move(v);
        break;
      }
      default:
        break;  // the older store had no other types
    }
  }
  return prefs;
}

bool LegacyPrefs::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::int32_t LegacyPrefs::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<std::int64_t>(&it->second);
  // Checked before narrowing: a stored 3000000000 gives the default, not a wrapped negative
  // number.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
    return defaultValue;
  }
  return static_cast<std::int32_t>(*v);
}

float LegacyPrefs::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const auto* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
  // A whole number written without a point is still a float to the older store.
  if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<float>(*i);
  return defaultValue;
}

std::string LegacyPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  // A stored number is not turned into text: 5 read as a string gives the default.
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(defaultValue);
}

}  // namespace engine
