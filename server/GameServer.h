#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/ApiService.h"
#include "server/HttpServer.h"
#include "server/ServerMetrics.h"

namespace server {

struct HttpOptions {
  std::string bind = "127.0.0.1";
  int port = 8765;        // 0 picks a free port
  std::string configDir;  // served under the settings' configuration path
  std::string staticDir;  // promotion media, served under staticPath; "" serves none
  std::string staticPath = "/ap/media/";
  // The address players reach this server at ("https://brondel.example"); the served
  // configuration names the media under it. "" takes it from bind address and port.
  std::string publicUrl;
  std::size_t maxBodyBytes = 8 * 1024;
  // Phones keep connections open between screens, so most connections are idle; they cost no
  // thread. Workers run the scripts (and wait on the database); deadlines make a silent or
  // trickling peer let go soon.
  int workers = 32;
  int idleSeconds = 5;          // waiting for the (next) request of a connection
  int headDeadlineSeconds = 5;  // from a request's first byte to the end of its head
  int bodyDeadlineSeconds = 5;  // for the whole body
  int maxConnectionsPerAddress = 4096;
  // Proxies (nginx) whose X-Forwarded-For or Forwarded header names the client.
  TrustedProxies trustedProxies;
  // Pages of the browser build on other origins ("https://play.example") that may call the API
  // and read the configuration and media: answered with CORS headers. Exact matches only.
  std::vector<std::string> webOrigins;
  // The browser build's site (scripts/build.sh --web), served from the root for local play; ""
  // serves none.
  std::string webDir;
  int listener = -1;  // a socket from HttpServer::Listen to serve on instead of binding one
  AccessLog* accessLog = nullptr;
  // Counts requests and refusals, when set; it must name the scripts of ScriptsCounted().
  ServerMetrics* metrics = nullptr;
};

// The HTTP face of the server: the API scripts as form POSTs, the configuration files and the
// promotion media as static files, everything else 404. Before a byte of a body is read, every
// request is checked: a path without control characters, sound body framing (HttpServer), a
// body only on an API POST and never above the cap, and the address within its rate (the API
// and downloads have a bucket each).
class GameServer {
 public:
  GameServer(ApiService& api, HttpOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds the socket, exclusively: a second server on the same address and port fails here
  // instead of sharing the traffic. Returns the port, or -1 when the address cannot be bound
  // (the reason in bindError()).
  int Bind();
  const std::string& bindError() const { return bindError_; }
  // The public base address in use (set by Bind when not given).
  const std::string& publicUrl() const { return options_.publicUrl; }
  // Serves until Stop (blocks). Bind first.
  void Serve();
  // Serve on a background thread (tests).
  void Start();
  // Stops accepting and lets the running requests finish; safe from any thread.
  void Stop();

  // What requests are counted as in the metrics: the API scripts, replay uploads ("v2/replay"),
  // "config" and "media".
  static std::vector<std::string> ScriptsCounted();
  // The gauges of the connections and the requests waiting for a worker.
  void WriteMetrics(MetricsText& out) const;

 private:
  std::optional<HttpResponse> Admit(const HttpRequest& head, std::size_t& maxBody);
  HttpResponse Handle(const HttpRequest& request);
  HttpResponse HandleApi(const HttpRequest& request);
  void Count(ServerMetrics::Refusal why) const;
  HttpResponse Answer(const HttpRequest& request);
  HttpResponse ServeFile(const HttpRequest& request, const std::string& dir, const std::string& relative,
                         bool configuration) const;
  int OpenServed(const char* file) const;

  ApiService& api_;
  HttpOptions options_;
  std::string replayPath_;  // the replay upload beside the scripts
  std::unique_ptr<HttpServer> http_;
  std::string bindError_;
  std::thread thread_;
  // A descriptor kept in reserve, so that a file is still served while connections hold all
  // the others; taken again once one is free.
  mutable std::mutex spareMutex_;
  mutable int spare_ = -1;
};

}  // namespace server
