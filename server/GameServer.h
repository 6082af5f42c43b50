#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/ApiService.h"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
  std::string bind = "127.0.0.1";
  int port = 8765;  // 0 picks a free port
  std::string configDir;    // served under the settings' configuration path
  std::string staticDir;    // promotion media, served under staticPath; "" serves none
  std::string staticPath = "/ap/media/";
  std::size_t maxBodyBytes = 8 * 1024;
};

// The HTTP face of the server: the API scripts as form POSTs, the configuration files and the
// promotion media as static files, everything else 404. Requests run on cpp-httplib's thread
// pool.
class GameServer {
 public:
  GameServer(ApiService& api, HttpOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds the socket; returns the port, or -1 when the address cannot be bound.
  int Bind();
  // Serves until Stop (blocks). Bind first.
  void Serve();
  // Serve on a background thread (tests).
  void Start();
  // Stops accepting and lets the running requests finish; safe from any thread.
  void Stop();

 private:
  void Route();

  ApiService& api_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::atomic<bool> serving_{false};
  std::atomic<bool> stopping_{false};
};

}  // namespace server
