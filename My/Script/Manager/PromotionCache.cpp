/*
 * Keeps a cache folder within a byte limit and deletes single files from it. Trim lists and sums
 * the regular files, then deletes by age until the total fits, while Discard handles one named
 * file. Both pass error codes to the filesystem, so a failed delete is not thrown.
 */
#include "My/Script/Manager/PromotionCache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace PromotionCache {

int Trim(const std::string& folder, std::uintmax_t capBytes, const std::string& keep) {
  struct Entry {
    fs::path path;
    std::uintmax_t size;
    fs::file_time_type written;
  };
  std::vector<Entry> files;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e) || e) continue;
    const auto size = it->file_size(e);
    const auto written = e ? fs::file_time_type::min() : it->last_write_time(e);
    if (e) continue;
    files.push_back({it->path(), size, written});
    total += size;
  }
  std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.written < b.written; });
  const fs::path kept = fs::path(keep).lexically_normal();
  int removed = 0;
  for (const Entry& f : files) {
    // With a cap of 64 and sizes 30, 30 and 20, removing the oldest takes 80 to 50 and ends the
    // loop.
    if (total <= capBytes) break;
    // The kept file still counts in the total, so the folder can stay over the cap.
    if (f.path.lexically_normal() == kept) continue;
    std::error_code e;
    if (fs::remove(f.path, e)) {
      total -= f.size;
      ++removed;
    } else if (e) {
      engine::Log::Warning("promotion cache: cannot remove " + f.path.string() + ": " + e.message());
    }
  }
  return removed;
}

bool Discard(const std::string& folder, const std::string& file) {
  // Normalising both paths lets different spellings of the same folder match.
  if (file.empty() || fs::path(file).parent_path().lexically_normal() != fs::path(folder).lexically_normal())
    return false;
  std::error_code e;
  return fs::remove(file, e);
}

}  // namespace PromotionCache
