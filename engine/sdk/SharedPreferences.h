#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine::sdk {

// The phone's default preference store of the application: a plain key → int or string file
// ("shared_prefs.json" in the data folder) that the SDKs write and the app's own plug-in reads.
// Every write is saved at once (atomically, through the platform's writer when there is one), or
// the writes made while an Editor lives all together when it ends. A missing or damaged file
// reads as empty.
class SharedPreferences {
 public:
  static constexpr const char* kFileName = "shared_prefs.json";

  // An empty folder keeps the values in memory only.
  explicit SharedPreferences(std::string folder = {});

  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
  bool Contains(std::string_view key) const;

  void PutString(std::string_view key, std::string_view value);
  void PutInt(std::string_view key, std::int32_t value);
  void Remove(std::string_view key);

  const std::string& path() const { return path_; }

  // Several values changed together go to the file in one save: each save syncs the disk, and
  // a set of values that belong together must not be left half written.
  class Editor {
   public:
    explicit Editor(SharedPreferences& prefs) : prefs_(prefs) { ++prefs_.editors_; }
    ~Editor() {
      if (--prefs_.editors_ == 0 && prefs_.unsaved_) prefs_.Save();
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

   private:
    SharedPreferences& prefs_;
  };

 private:
  void Changed();
  void Save();

  std::string path_;
  std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> values_;
  int editors_ = 0;
  bool unsaved_ = false;
};

}  // namespace engine::sdk
