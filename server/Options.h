#pragma once

#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
  int port = 8765;
  std::string bind = "127.0.0.1";
  std::string db = "brondel-server.db";
  std::string settingsFile;
  std::string configDir;
  std::string staticDir;
  std::string publicUrl;
  int connectionsPerAddress = 256;
  std::string redis;  // "HOST:PORT" of the shared replay store; "" keeps rands in the database
  bool help = false;
};

// Defaults for the folders point into the build and source tree this binary came from.
ServerOptions DefaultServerOptions();
// nullopt with `error` filled on a bad command line.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);
std::string ServerHelpText();

}  // namespace server
