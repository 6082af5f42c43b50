/*
 * Reads, replaces and probes whole files through POSIX calls, and reports failure by return value.
 * A write goes through WriteAtomic into a new temporary file beside the target, which WriteAll
 * fills; it is synced, closed and renamed over the target, and then the folder is synced. Copy
 * ends in that same path, and ReadText is built on ReadBytes. The path helpers at the end work on
 * strings alone. The only shared state is the atomic counter behind the temporary names.
 */
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Takes the error number as a value because a close or unlink during cleanup can overwrite errno;
// callers that clean up first save it before.
void LogFailure(std::string_view what, const std::string& path, int error) {
  Log::Error(std::string(what) + " " + path + ": " + std::strerror(error));
}

// Unique within the process and across processes (pid), so two writers never share a temp file.
std::string TempNameFor(const std::string& path) {
  // In process 812 the first write of "d/save" uses "d/save.tmp-812-0" and the next write "-1".
  // The same folder also means the same file system, which rename needs.
  static std::atomic<unsigned> counter{0};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// write may take fewer bytes than asked: of 100 bytes with 60 taken, p moves on 60 and 40 remain.
// On false, errno still holds the reason for the caller to read.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool Files::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Files::IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Files::CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Judged by the folder itself, since create_directories also returns false for one that already
  // existed.
  if (IsDirectory(path)) return true;
  Log::Error("cannot create folder " + path + ": " + (ec ? ec.message() : "not a folder"));
  return false;
}

bool Files::CanWriteIn(const std::string& folder) {
  // Permission bits do not tell (root ignores them, a read-only mount overrides them): try it.
  const std::string probe = Join(folder, ".write-probe-" + std::to_string(::getpid()));
  // O_EXCL refuses a name that is already there, so the unlink below only removes a file made
  // here.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LogFailure("cannot open", path, errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // The size is only a hint for the reserve: a file may grow, or report 0 as those in /proc do, so
  // the loop reads until read returns 0.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      LogFailure("cannot read", path, error);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> Files::ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool Files::WriteAtomic(const std::string& path, const void* data, std::size_t size, unsigned mode) {
  std::string temp = TempNameFor(path);
  // The mode is given at creation, so the file is never readable by others, not even briefly
  // (umask can only take bits away).
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    LogFailure("cannot create", temp, errno);
    return false;
  }
  // fsync runs only after a complete write, and must come before the rename, or a crash could
  // leave the target's name on content that never reached the disk.
  if (!WriteAll(fd, data, size) || ::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    LogFailure("cannot write", temp, error);
    return false;
  }
  // close can still report a delayed write error. Until the rename the target is untouched, so
  // every failure here leaves its old content.
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    LogFailure("cannot write", temp, error);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    LogFailure("cannot replace", path, error);
    return false;
  }
  SyncDirectory(ParentOf(path));
  return true;
}

// The source is read completely before the target is touched, so a failed read leaves the target
// as it was.
bool Files::Copy(const std::string& from, const std::string& to) {
  auto bytes = ReadBytes(from);
  if (!bytes) return false;
  return WriteBytes(to, *bytes);
}

bool Files::Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  LogFailure("cannot remove", path, errno);
  return false;
}

bool Files::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  LogFailure("cannot rename to " + to + ":", from, errno);
  return false;
}

bool Files::SyncDirectory(const std::string& path) {
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string Files::Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  // "a/" and "/b" give "a/b": leading slashes of the second part are dropped, so it stays below
  // the first.
  if (out.back() != '/') out += '/';
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  out += b;
  return out;
}

std::string Files::ParentOf(std::string_view path) {
  // "a/b.txt" gives "a", "/b" gives "/", and a bare "b.txt" gives ".", which SyncDirectory can
  // open.
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string Files::FileNameOf(std::string_view pathOrUrl) {
  // The query is cut before the slash is searched for, since it may hold slashes itself:
  // "h/v.mp4?x=a/b" gives "v.mp4", not "b".
  auto cut = pathOrUrl.find_first_of("?#");
  if (cut != std::string_view::npos) pathOrUrl = pathOrUrl.substr(0, cut);
  auto slash = pathOrUrl.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? pathOrUrl : pathOrUrl.substr(slash + 1);
  // An address from the remote configuration must not walk out of the cache folder.
  if (name == "." || name == "..") return {};
  return std::string(name);
}

}  // namespace engine
