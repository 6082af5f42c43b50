#include "server/GameServer.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <iostream>

namespace server {

GameServer::GameServer(ApiService& api, HttpOptions options)
    : api_(api), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
  Route();
}

GameServer::~GameServer() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void GameServer::Route() {
  httplib::Server& http = *http_;
  // Larger bodies are answered 413 before a handler sees them; the game's biggest form is a
  // few hundred bytes.
  http.set_payload_max_length(options_.maxBodyBytes);
  http.set_read_timeout(10, 0);
  http.set_write_timeout(10, 0);
  http.set_keep_alive_max_count(100);
  // Answers are one small write each; waiting for the peer's delayed ACK would add ~40 ms.
  http.set_tcp_nodelay(true);

  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (api_.AllowAddress(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 429;
    res.set_content(R"({"errcd":7,"msg":"too many requests"})", "application/json");
    return httplib::Server::HandlerResponse::Handled;
  });

  const std::string& apiPath = api_.settings().apiPath;
  for (const std::string& script : ApiService::ScriptNames()) {
    http.Post(apiPath + script, [this, script](const httplib::Request& req, httplib::Response& res) {
      ApiReply reply = api_.Handle(script, req.body, req.get_header_value("Authorization"));
      res.status = reply.status;
      res.set_content(reply.body, "application/json; charset=utf-8");
    });
  }

  // cpp-httplib refuses paths with ".." segments (also when percent-encoded) and serves only
  // regular files below the folder.
  auto mount = [&](const std::string& path, const std::string& dir) {
    if (dir.empty()) return;
    if (!std::filesystem::is_directory(dir) || !http.set_mount_point(path, dir)) {
      std::cerr << "brondel-server: not serving " << path << ": no folder " << dir << "\n";
    }
  };
  mount(api_.settings().configPath, options_.configDir);
  mount(options_.staticPath, options_.staticDir);
  http.set_file_extension_and_mimetype_mapping("txt", "application/json; charset=utf-8");
}

int GameServer::Bind() {
  if (options_.port == 0) return http_->bind_to_any_port(options_.bind);
  return http_->bind_to_port(options_.bind, options_.port) ? options_.port : -1;
}

void GameServer::Serve() {
  serving_ = true;
  if (!stopping_) http_->listen_after_bind();
  serving_ = false;
}

void GameServer::Start() {
  thread_ = std::thread([this] { Serve(); });
}

void GameServer::Stop() {
  stopping_ = true;
  // cpp-httplib ignores a stop that arrives before its accept loop runs; wait for the loop.
  while (serving_ && !http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_->stop();
}

}  // namespace server
