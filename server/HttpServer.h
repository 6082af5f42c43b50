#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  bool close = false;  // hang up after this answer
};

struct HttpLimits {
  std::size_t maxHeadBytes = 8 * 1024;  // request line and headers
  int headDeadlineMs = 5000;            // from a request's first byte to its blank line
  int bodyDeadlineMs = 5000;            // from the blank line to the body's last byte
  int idleMs = 5000;                    // a connection waiting for its (next) request
  int writeDeadlineMs = 10000;          // an answer the peer does not take in
  int workers = 16;                     // threads running handlers (they may wait on the database)
  int loops = 4;                        // threads reading and writing the connections
  int maxConnections = 20000;
  // From one address: generous, as whole carriers reach us through one, but one host cannot
  // hold every slot.
  int maxConnectionsPerAddress = 256;
  int maxRequestsPerConnection = 1000;
};

// A small HTTP/1.1 server for the game's traffic: a few threads multiplex the connections
// (idle phones cost a few hundred bytes each, not a thread), a pool runs the handlers.
// Framing is strict and settled before a byte of a body is read: at most one Content-Length of
// plain digits, "chunked" as the only transfer coding and never with a length, a body no larger
// than the admission allows (chunked ones are cut off at the same cap), a request without a body
// length on POST refused. Every refusal of framing closes the connection, so bytes of a body
// never pass for a next request. Deadlines bound the head, the body, idle waits and writes.
class HttpServer {
 public:
  // Runs on the I/O thread once a request's head is in, before its body is read. Returns an
  // answer to refuse the request, or nullopt and sets `maxBody` (0 = no body allowed). Cheap.
  using Admission = std::function<std::optional<HttpResponse>(const HttpRequest& head, std::size_t& maxBody)>;
  // Runs on a worker with the whole request.
  using Handler = std::function<HttpResponse(const HttpRequest& request)>;

  HttpServer(HttpLimits limits, Admission admit, Handler handle);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds exclusively (no SO_REUSEPORT): the port, or -1 with `error` set.
  int Bind(const std::string& address, int port, std::string& error);
  // Serves until Stop (blocks). Bind first.
  void Serve();
  // Stops accepting, lets the requests being handled answer, closes the rest; any thread.
  void Stop();

  class Loop;
  class Workers;
  class Tally;

 private:
  std::unique_ptr<Workers> workers_;
  std::unique_ptr<Tally> tally_;
  std::vector<std::unique_ptr<Loop>> loops_;
  int listener_ = -1;
};

}  // namespace server
