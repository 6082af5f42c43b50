#include "server/Options.h"

#include "engine/platform/Files.h"
#include "engine/platform/Folders.h"
#include "server/Fields.h"
#include "server/RedisReplayStore.h"

namespace server {

ServerOptions DefaultServerOptions() {
  ServerOptions o;
#ifdef BRONDEL_SERVER_SETTINGS
  o.settingsFile = BRONDEL_SERVER_SETTINGS;
#endif
#ifdef BRONDEL_SERVER_CONFIG_DIR
  o.configDir = BRONDEL_SERVER_CONFIG_DIR;
#endif
#ifdef BRONDEL_SERVER_STATIC_DIR
  o.staticDir = BRONDEL_SERVER_STATIC_DIR;
#endif
  // An installed server (<prefix>/bin) serves what was installed with it, not the build tree:
  // the operator's files in <sysconfdir>/brondel-server (/etc for the /usr prefix, as
  // GNUInstallDirs has it, else <prefix>/etc) and the media in <prefix>/share/brondel-server.
  const std::string exeDir = engine::Folders::ExecutableDir();
  if (!exeDir.empty()) {
    const std::string prefix = engine::Files::ParentOf(exeDir);
    const std::string etc = engine::Files::Join(prefix == "/usr" ? "/" : prefix, "etc/brondel-server");
    if (engine::Files::IsDirectory(engine::Files::Join(etc, "config"))) {
      o.settingsFile = engine::Files::Join(etc, "settings.json");
      o.configDir = engine::Files::Join(etc, "config");
      o.staticDir = engine::Files::Join(prefix, "share/brondel-server/static");
    }
  }
  return o;
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o = DefaultServerOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    std::string* text = nullptr;
    struct Number {
      int* value;
      int min, max;
    };
    std::optional<Number> number;
    if (a == "--port")
      number = Number{&o.port, 0, 65535};
    else if (a == "--connections-per-address")
      number = Number{&o.connectionsPerAddress, 1, 1'000'000};
    else if (a == "--bind")
      text = &o.bind;
    else if (a == "--db")
      text = &o.db;
    else if (a == "--settings")
      text = &o.settingsFile;
    else if (a == "--config-dir")
      text = &o.configDir;
    else if (a == "--static")
      text = &o.staticDir;
    else if (a == "--public-url")
      text = &o.publicUrl;
    else if (a == "--redis")
      text = &o.redis;
    else {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (text) {
      *text = value;
    } else {
      auto n = ParseDecimal(value, number->min, number->max);
      if (!n) {
        error =
            a + " needs a number from " + std::to_string(number->min) + " to " + std::to_string(number->max);
        return std::nullopt;
      }
      *number->value = static_cast<int>(*n);
    }
  }
  if (!o.redis.empty() && !ParseRedisAddress(o.redis)) {
    error = "--redis needs HOST:PORT (an IPv6 address in brackets: [::1]:6379)";
    return std::nullopt;
  }
  return o;
}

std::string ServerHelpText() {
  ServerOptions d = DefaultServerOptions();
  return "Usage: brondel-server [options]\n"
         "       brondel-server admin gift add --user ID --code CODE --tickets N [--db DB]\n"
         "       brondel-server admin gift list [--user ID] [--db DB]\n"
         "       brondel-server admin import --board BOARD [--file ROWS] [--db DB]\n"
         "\n"
         "The Brondel game server: leaderboard API, remote configuration and promotion media.\n"
         "\n"
         "Options:\n"
         "  --port N          TCP port (default 8765; 0 picks a free one)\n"
         "  --bind ADDRESS    address to listen on (default 127.0.0.1)\n"
         "  --db DB           SQLite file (default " +
         d.db +
         "), or a PostgreSQL connection:\n"
         "                    postgresql://user@host/dbname, or \"host=... dbname=...\"\n"
         "  --settings FILE   the game's build settings (check keys, API and configuration paths)\n"
         "                    (default " +
         d.settingsFile +
         ")\n"
         "  --config-dir DIR  remote configuration files 1301.txt, 1301A.txt\n"
         "                    (default " +
         d.configDir +
         ")\n"
         "  --static DIR      promotion media served under /ap/media/ (default " +
         d.staticDir +
         ")\n"
         "  --public-url URL  the address players reach this server at, for the media addresses\n"
         "                    in the served configuration (default http://BIND:PORT; set it\n"
         "                    when binding 0.0.0.0 or serving behind a proxy)\n"
         "  --connections-per-address N\n"
         "                    open connections one address may hold (default 256; phones behind\n"
         "                    one carrier address share it)\n"
         "  --redis HOST:PORT keep the rands of requests in this Redis instead of the database,\n"
         "                    shared by every server that names it; a password (and user) come\n"
         "                    from BRONDEL_REDIS_PASSWORD (and BRONDEL_REDIS_USER)\n"
         "  --help            this text\n"
         "\n"
         "SIGINT or SIGTERM stops the server after the requests under way.\n";
}

}  // namespace server
