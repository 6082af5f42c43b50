#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ClientAddress.h"
#include "server/HttpMessage.h"

namespace server {

class AccessLog;
class ConnectionTally;
class ErrorLog;
class HttpLoop;
class HttpWorkers;
class ServerMetrics;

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
  int maxConnectionsPerAddress = 4096;
  int maxRequestsPerConnection = 1000;
  AccessLog* accessLog = nullptr;    // a line per answered request, when set
  ServerMetrics* metrics = nullptr;  // counts every answered request, when set
  // Peers whose forwarding headers name the client (HttpRequest::remoteAddress); none by default.
  TrustedProxies trustedProxies;
};

// A small HTTP/1.1 server for the game's traffic: a few event loops (HttpLoop) multiplex the
// connections (idle phones cost a few hundred bytes each, not a thread), a pool (HttpWorkers)
// runs the handlers, a tally (ConnectionTally) bounds the connections in all and per address.
// Requests are read by HttpFraming, strictly and before a byte of a body is admitted; every
// refusal of framing closes the connection. Deadlines bound the head, the body, idle waits and
// writes.
class HttpServer {
 public:
  // Runs on the I/O thread once a request's head is in, before its body is read. Returns an
  // answer to refuse the request, or nullopt and sets `maxBody` (0 = no body allowed). Cheap.
  using Admission = std::function<std::optional<HttpResponse>(const HttpRequest& head, std::size_t& maxBody)>;
  // Runs on a worker with the whole request. What it throws is answered 500 and logged.
  using Handler = std::function<HttpResponse(const HttpRequest& request)>;

  HttpServer(HttpLimits limits, Admission admit, Handler handle, ErrorLog& log);
  HttpServer(HttpLimits limits, Admission admit, Handler handle);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds exclusively (no SO_REUSEPORT): the port, or -1 with `error` set.
  int Bind(const std::string& address, int port, std::string& error);
  // A listening socket of its own (exclusive), or -1 with `error` set: made before anything
  // else, so that a server that cannot listen leaves nothing behind.
  static int Listen(const std::string& address, int port, std::string& error);
  // Serves on a socket from Listen, which it now owns; its port.
  int Adopt(int listener);
  // Serves until Stop (blocks). Bind first.
  void Serve();
  // Stops accepting, lets the requests being handled answer, closes the rest; any thread.
  void Stop();

  struct Facts {
    int openConnections = 0;
    std::uint64_t refusedServerFull = 0;
    std::uint64_t refusedAddressFull = 0;
    std::uint64_t shed = 0;           // idle connections ended when descriptors ran out
    std::size_t waitingRequests = 0;  // whole requests waiting for a worker
  };
  Facts Read() const;

 private:
  std::unique_ptr<HttpWorkers> workers_;
  std::unique_ptr<ConnectionTally> tally_;
  std::vector<std::unique_ptr<HttpLoop>> loops_;
  int listener_ = -1;
};

}  // namespace server
