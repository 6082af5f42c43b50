/*
 * Looks up request headers and turns responses into the bytes of an HTTP/1.1 answer. A response,
 * whether a handler's or one from PlainRefusal, goes through SerializeResponse, which takes its
 * words from ReasonPhrase and its length from BodyLength. A file body is left for the caller to
 * send after those bytes. No function here keeps state between calls.
 */
#include "server/HttpMessage.h"

#include <unistd.h>

namespace server {

FileSpan::~FileSpan() {
  if (fd >= 0) ::close(fd);
}

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return {};
}

// Tells a missing header (0) from an empty one and shows repeats, both of which Header hides by
// returning the first value or "".
std::size_t HttpRequest::HeaderCount(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& h : headers) n += h.first == name;
  return n;
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string SerializeResponse(const HttpResponse& r, bool close, bool withBody) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + ReasonPhrase(r.status) + "\r\n";
  if (!r.contentType.empty()) out += "Content-Type: " + r.contentType + "\r\n";
  for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
  // The length is that of the full body even when none is appended, as for a HEAD request or a
  // file sent separately.
  out += "Content-Length: " + std::to_string(r.BodyLength()) + "\r\n";
  out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (withBody && !r.file) out += r.body;
  return out;
}

std::optional<std::uint64_t> PlainDigits(std::string_view text) {
  // Eighteen nines still fit in 64 bits, so the loop cannot overflow; "206" builds up as 2, 20,
  // 206.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

HttpResponse PlainRefusal(int status, std::string_view message) {
  HttpResponse r;
  r.status = status;
  // The message goes into the JSON unescaped, so it must hold no quotes, backslashes or control
  // characters.
  r.body = std::string(R"({"errcd":3,"msg":")") + std::string(message) + "\"}";
  r.close = true;
  return r;
}

}  // namespace server
