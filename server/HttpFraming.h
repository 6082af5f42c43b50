#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/HttpMessage.h"

namespace server {

// Why a request was refused while it was read: the status to answer and a few words.
struct HttpRefusal {
  int status = 400;
  const char* reason = "";
};

// Reads one HTTP/1.1 request at a time from the bytes a connection received, without any I/O:
// the event loop hands it what came in and acts on what it says, and the fuzzer drives it the
// same way.
//
// Heads are strict: lines end in CR LF only, no NUL anywhere, exactly one Host on HTTP/1.1.
// Framing is strict and settled before a byte of a body is read: at most one Content-Length of
// plain digits, "chunked" as the only transfer coding and never with a length, a request
// without a body length on POST refused, and a body no larger than the caller allows (chunked
// ones are cut off at the same cap). A refusal ends the connection's requests: bytes of a body
// never pass for a next request.
class HttpFraming {
 public:
  enum class Progress {
    More,     // needs more bytes
    Head,     // the head is in: call AllowBody before feeding more
    Request,  // request() is whole
    Refused,  // refusal() says why; nothing more is read
  };

  explicit HttpFraming(std::size_t maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {}

  // Takes what it can use from the front of `in` and says how far the request got.
  Progress Feed(std::string& in);
  // After Head: the largest body this request may have (0 = none). False (and refused) when
  // its stated length is larger.
  bool AllowBody(std::size_t maxBody);
  // Starts over for the connection's next request.
  void Reset();

  const HttpRequest& request() const { return request_; }
  HttpRequest& request() { return request_; }
  const HttpRefusal& refusal() const { return refusal_; }
  bool readingHead() const { return stage_ == Stage::Head; }
  // The body is framed by a length above 0 or by chunks: a client may wait for "100 Continue".
  bool expectsBody() const { return chunked_ || length_ > 0; }
  std::size_t maxBody() const { return maxBody_; }

 private:
  enum class Stage { Head, Admission, Body, Done, Refused };

  Progress Refuse(int status, const char* reason);
  Progress ParseHead(std::string_view head);
  Progress ReadBody(std::string& in);

  const std::size_t maxHeadBytes_;
  Stage stage_ = Stage::Head;
  HttpRequest request_;
  HttpRefusal refusal_;
  std::size_t maxBody_ = 0;
  bool chunked_ = false;
  std::uint64_t length_ = 0;
  std::size_t chunkLeft_ = 0;  // bytes of the current chunk still to come
  bool inChunkData_ = false;
  bool inTrailers_ = false;
};

}  // namespace server
