#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file operations. None throws: a failure returns false / nullopt and logs one line that
// names the path and the system's reason.
class Files {
 public:
  static bool Exists(const std::string& path);
  static bool IsDirectory(const std::string& path);
  // Recursive; true when the folder exists afterwards.
  static bool CreateDirectories(const std::string& path);
  static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);
  static std::optional<std::string> ReadText(const std::string& path);
  // Atomic replace: a temporary file beside the target, fsync, rename, fsync of the folder, so a
  // crash leaves either the old or the new content, never a torn file. mode applies to a new file.
  static bool WriteAtomic(const std::string& path, const void* data, std::size_t size, unsigned mode = 0644);
  static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteAtomic(path, bytes.data(), bytes.size());
  }
  static bool WriteText(const std::string& path, std::string_view text) {
    return WriteAtomic(path, text.data(), text.size());
  }
  // Overwrites the target (atomically, through WriteAtomic).
  static bool Copy(const std::string& from, const std::string& to);
  static bool Remove(const std::string& path);
  static bool Rename(const std::string& from, const std::string& to);
  // Whether a file can be made in the folder (tried with a probe file that is removed again).
  static bool CanWriteIn(const std::string& folder);
  // fsync of a folder, so a rename inside it survives a power cut.
  static bool SyncDirectory(const std::string& path);

  // "a/b" + "c" → "a/b/c"; an empty part is skipped.
  static std::string Join(std::string_view a, std::string_view b);
  static std::string ParentOf(std::string_view path);
  // The last path segment of a file path or an address ("https://h/x/v.mp4?x=1" → "v.mp4");
  // "" for a name that would leave the folder ("." or "..").
  static std::string FileNameOf(std::string_view pathOrUrl);
};

}  // namespace engine
