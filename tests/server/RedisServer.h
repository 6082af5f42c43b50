#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace server::test {

// A throwaway redis-server on a free loopback port, its files in a temp folder, stopped and
// removed when this object dies.
class RedisServer {
 public:
  // nullptr with `why` set when redis-server is not installed or does not start. `extra` are
  // more of its options ("--requirepass", "...").
  static std::unique_ptr<RedisServer> Start(std::string& why, std::vector<std::string> extra = {});
  RedisServer() = default;
  ~RedisServer();
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Stops it (SIGTERM, waits for the exit); nothing listens on the port afterwards.
  void Stop();
  // Starts it again on the same port, empty; false when it does not come up.
  bool Restart();
  // One command's answer as text (an integer in decimal, nil as "(nil)"), over a connection of
  // its own, with the password when the server was started with one.
  std::string Ask(const std::vector<std::string>& words) const;

 private:
  bool Launch();

  std::string binary_;
  std::string dir_;
  std::vector<std::string> extra_;
  std::string password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace server::test
