#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/Crypto.h"

namespace engine {

class DurableWriter;

// The player's typed settings, kept encrypted and authenticated (AES-256-GCM) in the persistent
// data folder. Reads and writes work on memory, so a write is visible to the next read at once;
// Save() hands everything to the writer for one atomic replace of the file, off the frame, and
// Flush() waits until it is on disk. A file that is missing,
// cut short, damaged or tampered with never stops the game: the store starts from defaults,
// the bad file is kept aside as "<file>.bad-<n>" for a bug report, and one log line says so.
//
// Files in the folder: "prefs.bin" (the store) and "prefs.key" (a random 256-bit key made at the
// first start, owner-only 0600). Opening removes the temporaries "prefs.bin.tmp-PID-N" that a
// save killed before its rename left behind, once their process has ended.
class PrefsStore {
 public:
  enum class Type : std::uint8_t { Int = 1, Float = 2, String = 3, Long = 4 };
  using Value = std::variant<std::int32_t, float, std::string, std::int64_t>;
  struct Entry {
    std::string key;
    Value value;
  };

  static constexpr const char* kStoreFile = "prefs.bin";
  static constexpr const char* kKeyFile = "prefs.key";

  // Opens (or starts) the store in the folder, creating the folder and the key when missing.
  // Saves go through `writer` (it must outlive the store); without one they are made at once.
  explicit PrefsStore(std::string folder, DurableWriter* writer = nullptr);
  // Flushes what was written and not flushed, as the phone's store does at application end.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // The stored value, or the default when the key is absent or holds another type.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0) const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void SetLong(std::string_view key, std::int64_t value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Hands what changed since the last save to the writer, to be made durable and atomic (temp
  // file, fsync, rename, fsync of the folder) without waiting for it. False when it could not
  // be sealed. A write the disk refuses is logged, the values stay in memory, and the next save
  // or flush writes them again.
  bool Save();
  // Save() and wait until the file is on disk. False when the disk refused; as with Save(), the
  // next save tries again.
  bool Flush();
  // Changes not yet on disk: unsaved, still being written, or refused by the disk.
  bool HasUnflushedChanges() const { return dirty_ || writing_.load() > 0 || refused_.load(); }

  // Every present key with its typed value, sorted by key.
  std::vector<Entry> Entries() const;

  // False when no key could be had (the folder is not writable): the store then lives in memory
  // only and Flush() fails.
  bool HasKeyMaterial() const { return key_.has_value(); }
  const std::string& storePath() const { return storePath_; }
  const std::string& keyPath() const { return keyPath_; }

  // The file format, exposed for tests that craft damaged files.
  static std::vector<std::uint8_t> EncodeEntries(const std::map<std::string, Value, std::less<>>& values);
  static std::optional<std::map<std::string, Value, std::less<>>> DecodeEntries(
      const std::vector<std::uint8_t>& plain);

 private:
  void RemoveStaleTemporaries();
  void LoadKey();
  void LoadStore();
  void SetAside(std::string_view reason);
  void Set(std::string_view key, Value value);
  std::optional<std::vector<std::uint8_t>> SealedFile() const;

  std::string folder_;
  std::string storePath_;
  std::string keyPath_;
  std::optional<AesKey> key_;
  std::map<std::string, Value, std::less<>> values_;
  DurableWriter* writer_ = nullptr;
  bool dirty_ = false;
  mutable bool toldNoKey_ = false;
  // Told by the writer's thread: saves on their way to the disk, and whether the disk refused one.
  std::atomic<int> writing_{0};
  std::atomic<bool> refused_{false};
};

}  // namespace engine
