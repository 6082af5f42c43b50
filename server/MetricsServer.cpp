/*
 * Serves the page that `render` writes at /metrics through an HttpServer of its own, and splits
 * the address text that says where to listen. The constructor wires the handlers and adopts the
 * listener; Start then runs the loop on a thread, and Stop ends the loop before it joins that
 * thread.
 */
#include "server/MetricsServer.h"

#include "server/ClientAddress.h"
#include "server/Fields.h"

namespace server {

MetricsServer::MetricsServer(int listener, std::function<std::string()> render) : render_(std::move(render)) {
  HttpLimits limits;
  limits.loops = 1;
  limits.workers = 1;
  limits.maxConnections = 64;
  limits.maxConnectionsPerAddress = 16;
  http_ = std::make_unique<HttpServer>(
      limits,
      [](const HttpRequest& head, std::size_t& maxBody) -> std::optional<HttpResponse> {
        maxBody = 0;
        if (head.path != "/metrics" || (head.method != "GET" && head.method != "HEAD"))
          return PlainRefusal(404, "not found");
        return std::nullopt;
      },
      [this](const HttpRequest&) {
        HttpResponse r;
        r.contentType = "text/plain; version=0.0.4; charset=utf-8";
        r.body = render_();
        return r;
      });
  port_ = http_->Adopt(listener);
}

MetricsServer::~MetricsServer() {
  Stop();
}

void MetricsServer::Start() {
  thread_ = std::thread([this] { http_->Serve(); });
}

void MetricsServer::Stop() {
  http_->Stop();
  // Not joinable before Start or after an earlier Stop, so a second call, such as the
  // destructor's, passes over the join.
  if (thread_.joinable()) thread_.join();
}

std::optional<BindAddress> ParseBindAddress(const std::string& text) {
  // The last colon splits off the port: "[::1]:9187" gives the host "[::1]" and the port text
  // "9187".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
    if (host.find(':') == std::string::npos) return std::nullopt;
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 address goes in brackets
  }
  if (!CanonicalAddress(host)) return std::nullopt;
  const auto port = ParseDecimal(text.substr(colon + 1), 0, 65535);
  if (!port) return std::nullopt;
  return BindAddress{host, static_cast<int>(*port)};
}

}  // namespace server
