/*
 * Ties the event loops, the worker pool and the connection tally into one server and owns the
 * listening socket they accept from. Bind or Adopt must come before Serve, which returns at once
 * without a socket. Serve then runs one loop on the calling thread and the others on threads of
 * their own, and returns after Stop has ended them all. The loops hold references to the workers
 * and the tally, which are declared before them and so outlive them.
 */
#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "server/ConnectionTally.h"
#include "server/ErrorLog.h"
#include "server/HttpLoop.h"
#include "server/HttpWorkers.h"

namespace server {

HttpServer::HttpServer(HttpLimits limits, Admission admit, Handler handle, ErrorLog& log)
    : workers_(std::make_unique<HttpWorkers>(limits.workers, std::move(handle), log)),
      tally_(std::make_unique<ConnectionTally>(limits.maxConnections, limits.maxConnectionsPerAddress)) {
  // At least one loop is made whatever the limit says, because Serve uses loops_[0]
  // unconditionally.
  for (int i = 0; i < std::max(1, limits.loops); ++i)
    loops_.push_back(std::make_unique<HttpLoop>(limits, admit, *workers_, *tally_, log));
}

HttpServer::HttpServer(HttpLimits limits, Admission admit, Handler handle)
    : HttpServer(limits, std::move(admit), std::move(handle), ServerErrorLog()) {}

HttpServer::~HttpServer() {
  if (listener_ >= 0) ::close(listener_);
}

int HttpServer::Listen(const std::string& address, int port, std::string& error) {
  return HttpLoop::Bind(address, port, error);
}

int HttpServer::Bind(const std::string& address, int port, std::string& error) {
  const int listener = Listen(address, port, error);
  // When Listen fails, a socket adopted earlier stays in place.
  return listener < 0 ? -1 : Adopt(listener);
}

int HttpServer::Adopt(int listener) {
  if (listener_ >= 0) ::close(listener_);
  listener_ = listener;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // The port is read back from the socket, so binding to port 0 returns the one the system picked.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HttpServer::Serve() {
  if (listener_ < 0) return;
  workers_->Start();
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < loops_.size(); ++i)
    others.emplace_back([this, i] { loops_[i]->Serve(listener_); });
  loops_[0]->Serve(listener_);
  // The loops must end before the workers stop: a loop waits for answers under way, and those come
  // from the workers.
  for (auto& t : others) t.join();
  // Every loop is done with its answers, so no handler runs any more for a loop.
  workers_->Stop();
  ::close(listener_);
  // Keeps the destructor from closing the same descriptor number again, which may belong to
  // something else by then.
  listener_ = -1;
}

HttpServer::Facts HttpServer::Read() const {
  const ConnectionTally::Facts tally = tally_->Read();
  Facts facts;
  facts.openConnections = tally.open;
  facts.refusedServerFull = tally.refusedServerFull;
  facts.refusedAddressFull = tally.refusedAddressFull;
  facts.shed = tally.shed;
  facts.waitingRequests = workers_->Waiting();
  return facts;
}

void HttpServer::Stop() {
  for (auto& loop : loops_) loop->Stop();
}

}  // namespace server
