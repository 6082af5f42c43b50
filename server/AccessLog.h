#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

// One line per answered request, for the operator: time (UTC), client address, method, path,
// status, body bytes, milliseconds from the request's first byte to its answer, and the player
// the request was checked for ("-" when none: a download, a refusal, a top-100 page). Never a
// secret, a form field or a header. Lines are
// written whole from any thread. "-" is standard output; a file is opened for appending and
// opened again on Reopen (SIGHUP, after logrotate moved it).
class AccessLog {
 public:
  // False with `error` set when the file cannot be opened.
  bool Open(const std::string& path, std::string& error);
  void Reopen();
  ~AccessLog();

  void Request(std::string_view address, std::string_view method, std::string_view path, int status,
               std::uint64_t bytes, double milliseconds, std::int32_t userId = 0);

 private:
  std::mutex mutex_;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace server
