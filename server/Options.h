#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/ApiService.h"
#include "server/ClientAddress.h"

namespace server {

struct ServerOptions {
  int port = 8765;
  std::string bind = "127.0.0.1";
  std::string db = "brondel-server.db";
  std::string settingsFile;
  std::string configDir;
  std::string staticDir;
  std::string publicUrl;
  // Sized for 5,000 players behind one carrier address (see ApiLimits): each holds a connection
  // for the idle time (5 s) after a request, and half of them ask within any 5 s.
  int connectionsPerAddress = 4096;
  ApiLimits limits;
  std::string accessLog;  // "FILE", "-" for standard output, "" for none
  TrustedProxies trustedProxies;  // --trusted-proxy, repeatable
  std::vector<std::string> webOrigins;  // --web-origin, repeatable
  std::string webDir;                   // --web
  std::string redis;  // "HOST:PORT" of the shared replay store; "" keeps rands in the database
  // "ADDRESS:PORT" serving /metrics to the operator; "" for none.
  std::string metricsBind;
  // Replay verification: worker processes of brondel-verify (0: records only wait in the queue,
  // for another server's verifiers), and where the program is (default: beside this one).
  int verifiers = 0;
  std::string verifier;
  bool help = false;
};

// Defaults for the folders point into the build and source tree this binary came from.
ServerOptions DefaultServerOptions();
// "YYYY-MM-DD" as the first millisecond of that day in UTC.
std::optional<std::int64_t> ParseUtcDate(const std::string& text);
// An origin as browsers send it: http or https, a host, an optional port, nothing else
// ("https://play.example", "http://127.0.0.1:8080"); nullopt for anything else.
std::optional<std::string> ParseWebOrigin(const std::string& text);
// "RATE/BURST" (requests per second, and at once): "500/2500", "0.5/20".
std::optional<RateLimit> ParseRateLimit(const std::string& text);
// nullopt with `error` filled on a bad command line.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);
std::string ServerHelpText();

}  // namespace server
