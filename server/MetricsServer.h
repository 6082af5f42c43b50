#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/HttpServer.h"

namespace server {

// The operator's scrape address (--metrics-bind): GET /metrics answers the page `render`
// writes, in Prometheus's text format; anything else is 404. It runs on the same hardened HTTP
// loop as the game's traffic, with one loop and one worker of its own, so a slow scrape or a
// flood on the public port does not wait for the other. It has no login: bind it to loopback
// or an operator network, never the players' address.
class MetricsServer {
 public:
  // Serves on `listener` (from HttpServer::Listen), which it now owns.
  MetricsServer(int listener, std::function<std::string()> render);
  ~MetricsServer();
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  int port() const { return port_; }
  // Serves on a thread of its own until Stop (or the destructor).
  void Start();
  void Stop();

 private:
  std::function<std::string()> render_;
  std::unique_ptr<HttpServer> http_;
  int port_ = -1;
  std::thread thread_;
};

// "ADDRESS:PORT" or "[IPV6]:PORT" with a numeric address: nullopt unless both are sound.
struct BindAddress {
  std::string address;
  int port = 0;
};
std::optional<BindAddress> ParseBindAddress(const std::string& text);

}  // namespace server
