#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // as sent, after "?"
  std::string version;
  std::string remoteAddress;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first value of a header (name in lower case); "" when absent.
  std::string Header(std::string_view name) const;
  std::size_t HeaderCount(std::string_view name) const;
};

// Bytes of an open file an answer sends straight from the disk (sendfile): a download costs no
// memory of ours however large it is or however slowly the peer takes it. Closes the file.
struct FileSpan {
  FileSpan(int fd, std::uint64_t offset, std::uint64_t length) : fd(fd), offset(offset), length(length) {}
  ~FileSpan();
  FileSpan(const FileSpan&) = delete;
  FileSpan& operator=(const FileSpan&) = delete;
  const int fd;
  const std::uint64_t offset;
  const std::uint64_t length;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;                                          // unless `file` is set
  std::shared_ptr<const FileSpan> file;                      // the body, from the disk
  std::vector<std::pair<std::string, std::string>> headers;  // more header fields
  bool close = false;                                        // hang up after this answer
  // For the operator, not sent: what the request was counted as in the metrics (a script,
  // "config", "media"; "" for anything else), and the player it was checked for (0: none).
  std::string script;
  std::int32_t userId = 0;

  std::uint64_t BodyLength() const { return file ? file->length : body.size(); }
};

// The status line's words for the statuses the server answers.
const char* ReasonPhrase(int status);

// The answer as bytes (a file body is not among them). The answer to a HEAD request is the head
// a GET would get, Content-Length and all, without the body.
std::string SerializeResponse(const HttpResponse& response, bool close, bool withBody = true);

// A number as HTTP writes one (Content-Length, a byte range): decimal digits only, at most 18.
std::optional<std::uint64_t> PlainDigits(std::string_view text);

// A refusal in the game's JSON shape ("errcd" 3), closing the connection.
HttpResponse PlainRefusal(int status, std::string_view message);

}  // namespace server
