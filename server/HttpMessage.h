#pragma once

#include <cstddef>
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

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  bool close = false;  // hang up after this answer
};

// The status line's words for the statuses the server answers.
const char* ReasonPhrase(int status);

// The answer as bytes. The answer to a HEAD request is the head a GET would get,
// Content-Length and all, without the body.
std::string SerializeResponse(const HttpResponse& response, bool close, bool withBody = true);

// A refusal in the game's JSON shape ("errcd" 3), closing the connection.
HttpResponse PlainRefusal(int status, std::string_view message);

}  // namespace server
