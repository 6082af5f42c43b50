/*
 * Keeps string and 32-bit integer values in a map and mirrors that map to a JSON file. The
 * constructor loads the file once; reads are then answered from memory. Each change passes through
 * Changed, which saves at once unless an editor is open, and Save writes the whole map.
 */
#include "engine/sdk/SharedPreferences.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlatformServices.h"

namespace engine::sdk {

SharedPreferences::SharedPreferences(std::string folder) {
  // With no folder path_ stays empty, which makes Save skip the disk.
  if (folder.empty()) return;
  path_ = Files::Join(folder, kFileName);
  if (!Files::Exists(path_)) return;
  auto text = Files::ReadText(path_);
  if (!text) return;
  const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
  // Damaged text leaves the map empty, and the next save replaces the file.
  if (root.is_discarded() || !root.is_object()) {
    Log::Warning("shared preferences '" + path_ + "' are damaged; reading defaults");
    return;
  }
  for (const auto& [key, value] : root.items()) {
    if (value.is_string()) {
      values_[key] = value.get<std::string>();
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      // A value such as 3000000000 is skipped rather than cut down to 32 bits, and the next save
      // leaves it out.
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        values_[key] = static_cast<std::int32_t>(v);
    }
  }
}

std::string SharedPreferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  // A key holding the other type counts as absent, so the caller gets its default instead of an
  // exception.
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(defaultValue);
}

std::int32_t SharedPreferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  return defaultValue;
}

bool SharedPreferences::Contains(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SharedPreferences::PutString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
  Changed();
}

void SharedPreferences::PutInt(std::string_view key, std::int32_t value) {
  values_[std::string(key)] = value;
  Changed();
}

void SharedPreferences::Remove(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    Changed();
  }
}

void SharedPreferences::Changed() {
  unsaved_ = true;
  // While editors_ is above 0 the change stays in memory and unsaved_ records that a write is
  // still owed.
  if (editors_ == 0) Save();
}

void SharedPreferences::Save() {
  // Cleared before the outcome is known: a failed write is only logged, and the next save writes
  // all values again.
  unsaved_ = false;
  if (path_.empty()) return;
  nlohmann::json root = nlohmann::json::object();
  for (const auto& entry : values_) std::visit([&](const auto& v) { root[entry.first] = v; }, entry.second);
  Files::CreateDirectories(Files::ParentOf(path_));
  const std::string text = root.dump(1);
  // The path is captured by copy, so the callback does not depend on this object still existing.
  auto done = [path = path_](bool ok) {
    if (!ok) Log::Warning("shared preferences '" + path + "' could not be written");
  };
  // Through the platform's writer when there is one, so that the save never holds up a frame.
  if (PlatformServices* platform = PlatformServices::Current()) {
    platform->writer.WriteFile(path_, std::vector<std::uint8_t>(text.begin(), text.end()), 0644,
                               std::move(done));
  } else {
    done(Files::WriteText(path_, text));
  }
}

}  // namespace engine::sdk
