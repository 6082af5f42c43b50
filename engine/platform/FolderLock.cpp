#include "engine/platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "engine/platform/Files.h"

namespace engine {

FolderLock::FolderLock(const std::string& folder) : path_(Files::Join(folder, kLockFile)) {
  Files::CreateDirectories(folder);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder we may read but not write: the lock still keeps a writer out, if the file is there.
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
    // Who holds it, for the message of a second copy; the lock is what counts, not this text.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return;
  }
  if (errno != EWOULDBLOCK) return;  // a file system without locks: nothing to guard with
  state_ = State::Taken;
  char text[32] = {};
  const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
  if (n > 0) {
    const std::string_view digits(text, static_cast<std::size_t>(n));
    std::from_chars(digits.data(), digits.data() + digits.size(), holder_);
  }
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace engine
