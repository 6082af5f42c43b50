#pragma once

#include <string>

namespace engine {

// An advisory lock on a file in a folder, held for as long as the object lives (and dropped by
// the system when the process ends, however it ends). The game takes it on its data folder
// before anything there is read or written: a second copy on the same folder would otherwise
// keep an older store in memory and write it over the newer one at its exit.
class FolderLock {
 public:
  enum class State {
    Held,      // this process holds the folder
    Taken,     // another process holds it
    Unlocked,  // no lock file could be had (a folder that cannot be written): nothing to guard
  };
  static constexpr const char* kLockFile = "brondel.lock";

  // Creates the folder when missing, then tries the lock once, without waiting.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  // The process that holds a taken folder, as it wrote itself into the lock file (0 when unknown).
  long holder() const { return holder_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  State state_ = State::Unlocked;
  long holder_ = 0;
};

}  // namespace engine
