/*
 * Turns the command line into a ServerOptions, or into one line of error text. Parsing starts from
 * DefaultServerOptions, which picks the folders of the build tree or of an installation, and then
 * walks the arguments once, with small parsers for rates, dates and origins that return nullopt on
 * bad text. Checks that involve two options or a whole address wait until the walk is over.
 * ServerHelpText calls DefaultServerOptions too, so the folders it prints are those a run without
 * options would use.
 */
#include "server/Options.h"

#include <cctype>
#include <chrono>
#include <string_view>

#include "engine/platform/Files.h"
#include "engine/platform/Folders.h"
#include "server/Fields.h"
#include "server/MetricsServer.h"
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
    // With the program in /usr/bin the prefix is /usr and the files are looked for in
    // /etc/brondel-server; in /opt/game/bin they are looked for in /opt/game/etc/brondel-server.
    const std::string etc = engine::Files::Join(prefix == "/usr" ? "/" : prefix, "etc/brondel-server");
    // The config folder alone decides whether this is an installation. All three paths then change
    // together, so a server never mixes installed files with those of the build tree; without that
    // folder the compiled-in paths stay.
    if (engine::Files::IsDirectory(engine::Files::Join(etc, "config"))) {
      o.settingsFile = engine::Files::Join(etc, "settings.json");
      o.configDir = engine::Files::Join(etc, "config");
      o.staticDir = engine::Files::Join(prefix, "share/brondel-server/static");
    }
  }
  return o;
}

std::optional<RateLimit> ParseRateLimit(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  auto number = [](const std::string& part) -> std::optional<double> {
    // std::stod alone would take "-1", "1e3" or trailing text, and throws on an empty string. Past
    // this filter come only digits with at most one point inside them, and 12 characters cannot
    // overflow a double. A second slash is refused here as well, since it ends up in the burst
    // part.
    if (part.empty() || part.size() > 12 || part.find_first_not_of("0123456789.") != std::string::npos ||
        part.front() == '.' || part.back() == '.' || part.find('.') != part.rfind('.'))
      return std::nullopt;
    return std::stod(part);
  };
  auto rate = number(text.substr(0, slash));
  auto burst = number(text.substr(slash + 1));
  // The rate may be a fraction but the burst must allow at least one request: "0.5/20" passes,
  // while "5/0.5" and "0/20" do not.
  if (!rate || !burst || *rate <= 0 || *burst < 1) return std::nullopt;
  return RateLimit{*rate, *burst};
}

std::optional<std::int64_t> ParseUtcDate(const std::string& text) {
  // With the length and both dashes fixed, the substr calls below stay in range and each part has
  // a known width.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto y = ParseDecimal(text.substr(0, 4), 1970, 9999);
  // A leading zero is cut off before ParseDecimal sees the number, and each form has its own
  // range: "08" is read as "8" within 1 to 9, "12" as it stands within 10 to 12. "00" becomes "0"
  // and falls below the range.
  auto m = text[5] == '0' ? ParseDecimal(text.substr(6, 1), 1, 9) : ParseDecimal(text.substr(5, 2), 10, 12);
  auto d = text[8] == '0' ? ParseDecimal(text.substr(9, 1), 1, 9) : ParseDecimal(text.substr(8, 2), 10, 31);
  if (!y || !m || !d) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*y)),
                                         std::chrono::month(static_cast<unsigned>(*m)),
                                         std::chrono::day(static_cast<unsigned>(*d))};
  // The ranges above let through days that a month does not have; 2023-02-30 is refused here,
  // while 2024-02-29 passes as a leap day.
  if (!date.ok()) return std::nullopt;
  // sys_days counts whole days from 1970-01-01, so 1970-01-02 gives 86400000. As the year is at
  // least 1970, the result is never negative.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::sys_days(date).time_since_epoch())
      .count();
}

std::optional<std::string> ParseWebOrigin(const std::string& text) {
  std::string origin = text;
  for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The length of the scheme with its slashes, where the host begins; 0 stands for neither scheme.
  // Text that ends right after the slashes is refused next, which also keeps rest.front() below
  // from reading an empty view.
  const std::size_t scheme = origin.starts_with("https://") ? 8 : origin.starts_with("http://") ? 7 : 0;
  if (scheme == 0 || origin.size() == scheme) return std::nullopt;
  std::string_view rest = std::string_view(origin).substr(scheme);
  std::string_view host = rest, port;
  if (rest.front() == '[') {
    const std::size_t close = rest.find(']');
    // A close of 1 would be "[]", with nothing between the brackets.
    if (close == std::string_view::npos || close < 2) return std::nullopt;
    host = rest.substr(0, close + 1);
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    port = rest.empty() ? rest : rest.substr(1);
    for (char c : host.substr(1, host.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
  } else {
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    for (char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return std::nullopt;
  }
  if (!port.empty()) {
    const auto n = ParseDecimal(std::string(port), 1, 65535);
    if (!n) return std::nullopt;
  }
  return origin;
}

// An option either finishes in its own branch and continues, or points one of `text`, `limit` and
// `number` at its field and leaves the reading of its value to the shared code at the end of the
// loop. A repeated option overwrites the earlier value, except --web-origin and --trusted-proxy,
// which add to a list. On failure nothing of the half-filled options reaches the caller.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o = DefaultServerOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Sets a flag and goes on, so a bad option after --help still makes the whole command line
      // fail.
      o.help = true;
      continue;
    }
    if (a == "--proxy-protocol") {
      o.trustedProxies.ExpectProxyHeader(true);
      continue;
    }
    // Declared inside the loop so that each argument starts with no target. The shared code below
    // is reached with exactly one of the three set, because an unknown option returns first.
    std::string* text = nullptr;
    struct Number {
      int* value;
      int min, max;
    };
    std::optional<Number> number;
    RateLimit* limit = nullptr;
    if (a == "--legacy-adoption-until") {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      auto until = ParseUtcDate(args[++i]);
      if (!until) {
        error = a + " needs a date YYYY-MM-DD (UTC)";
        return std::nullopt;
      }
      o.limits.legacyAdoptionUntilMs = *until;
      continue;
    }
    if (a == "--boards") {
      // The value is looked at through i + 1 and taken with ++i only once it is known to be there
      // and valid.
      if (i + 1 >= args.size() || (args[i + 1] != "all" && args[i + 1] != "verified")) {
        error = a + " takes all or verified";
        return std::nullopt;
      }
      o.limits.verifiedBoards = args[++i] == "verified";
      continue;
    }
    if (a == "--replay-queue") {
      // The bounds test comes first, as args[i + 1] must not be read past the end; a missing value
      // and a bad one then share one message.
      auto n = i + 1 < args.size() ? ParseDecimal(args[i + 1], 1, 100'000'000) : std::nullopt;
      if (!n) {
        error = a + " needs a number from 1 to 100000000";
        return std::nullopt;
      }
      o.limits.maxWaitingReplays = *n;
      ++i;
      continue;
    }
    if (a == "--limit-address")
      limit = &o.limits.perAddress;
    else if (a == "--limit-downloads")
      limit = &o.limits.perAddressDownloads;
    else if (a == "--limit-player")
      limit = &o.limits.perUser;
    else if (a == "--limit-newuid")
      limit = &o.limits.perAddressNewIds;
    else if (a == "--port")
      number = Number{&o.port, 0, 65535};
    else if (a == "--connections-per-address")
      number = Number{&o.connectionsPerAddress, 1, 1'000'000};
    else if (a == "--verifiers")
      number = Number{&o.verifiers, 0, 256};
    else if (a == "--verifier")
      text = &o.verifier;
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
    else if (a == "--access-log")
      text = &o.accessLog;
    else if (a == "--metrics-bind")
      text = &o.metricsBind;
    else if (a == "--web")
      text = &o.webDir;
    else if (a == "--web-origin") {
      const auto origin = i + 1 < args.size() ? ParseWebOrigin(args[i + 1]) : std::nullopt;
      if (!origin) {
        error = a + " needs an origin: http or https, a host and an optional port (https://play.example)";
        return std::nullopt;
      }
      // Keeps the lowercased form that ParseWebOrigin returns, not the text as typed.
      o.webOrigins.push_back(*origin);
      ++i;
      continue;
    }
    else if (a == "--trusted-proxy") {
      if (i + 1 >= args.size() || !o.trustedProxies.Add(args[i + 1], error)) {
        // Add gets `error` to put its own reason in, and the general text is used only when
        // `error` is still empty. This function does not clear `error` at its start, so the caller
        // has to pass it in empty.
        if (error.empty()) error = a + " needs a value";
        return std::nullopt;
      }
      ++i;
      continue;
    }
    else {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like: "--db --port" names a database "--port".
    // The ++i keeps the loop from reading the value as an option.
    const std::string& value = args[++i];
    if (text) {
      *text = value;
    } else if (limit) {
      auto parsed = ParseRateLimit(value);
      if (!parsed) {
        error = a + " needs RATE/BURST: requests per second above 0, and at once, at least 1 (\"500/2500\")";
        return std::nullopt;
      }
      *limit = *parsed;
    } else {
      // `number` is set whenever this branch runs, since `text` and `limit` are both null. Its
      // limits are ints, so the cast below loses nothing.
      auto n = ParseDecimal(value, number->min, number->max);
      if (!n) {
        error =
            a + " needs a number from " + std::to_string(number->min) + " to " + std::to_string(number->max);
        return std::nullopt;
      }
      *number->value = static_cast<int>(*n);
    }
  }
  // Tested after the loop so that the two options may come in either order.
  if (o.trustedProxies.expectsProxyHeader() && o.trustedProxies.empty()) {
    error = "--proxy-protocol needs the load balancers' addresses (--trusted-proxy)";
    return std::nullopt;
  }
  // Parsed only to refuse a bad address at startup; the result is dropped and `redis` keeps its
  // text. The same goes for metricsBind below. An empty string means the option is off and is not
  // checked.
  if (!o.redis.empty() && !ParseRedisAddress(o.redis)) {
    error = "--redis needs HOST:PORT (an IPv6 address in brackets: [::1]:6379)";
    return std::nullopt;
  }
  if (!o.metricsBind.empty() && !ParseBindAddress(o.metricsBind)) {
    error = "--metrics-bind needs ADDRESS:PORT with a numeric address (127.0.0.1:9187, [::1]:9187)";
    return std::nullopt;
  }
  return o;
}

namespace {

// Writes a limit in the form that ParseRateLimit reads, so a default shown in the help can be
// typed back as an option.
std::string Rate(const RateLimit& limit) {
  auto text = [](double v) {
    std::string t = std::to_string(v);
    // to_string gives six decimals, and the point among them stops the erase before it reaches the
    // whole number: 500 goes from "500.000000" to "500." and then "500", and 0.5 from "0.500000"
    // to "0.5".
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
  };
  return text(limit.perSecond) + "/" + text(limit.burst);
}

}  // namespace

std::string ServerHelpText() {
  ServerOptions d = DefaultServerOptions();
  return "Usage: brondel-server [options]\n"
         "       brondel-server admin gift add --user ID --code CODE --tickets N [--db DB]\n"
         "       brondel-server admin gift list [--user ID] [--db DB]\n"
         "       brondel-server admin import --board BOARD [--file ROWS] [--db DB]\n"
         "       brondel-server admin check [--db DB]\n"
         "       brondel-server admin player reset-secret --user ID [--db DB]\n"
         "       brondel-server admin replay show|verify --user ID [--db DB] [--verifier PATH]\n"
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
         "                    open connections one address may hold (default 4096; phones behind\n"
         "                    one carrier address share it)\n"
         "  --limit-address RATE/BURST\n"
         "                    API requests per second one address may send, and at once\n"
         "                    (default " + Rate(d.limits.perAddress) + ": 5,000 players behind one address)\n"
         "  --limit-downloads RATE/BURST\n"
         "                    configuration and media downloads per second one address may\n"
         "                    make, and at once (default " + Rate(d.limits.perAddressDownloads) + ")\n"
         "  --limit-player RATE/BURST\n"
         "                    API requests per second for one player, and at once (default " + Rate(d.limits.perUser) + ")\n"
         "  --legacy-adoption-until DATE\n"
         "                    players from before secrets may take one up to this day (UTC,\n"
         "                    YYYY-MM-DD); from then on they are refused (default: no end)\n"
         "  --limit-newuid RATE/BURST\n"
         "                    new player ids per second one address may make, and at once\n"
         "                    (default " + Rate(d.limits.perAddressNewIds) + ")\n"
         "  --redis HOST:PORT keep the rands of requests in this Redis instead of the database,\n"
         "                    shared by every server that names it; a password (and user) come\n"
         "                    from BRONDEL_REDIS_PASSWORD (and BRONDEL_REDIS_USER)\n"
         "  --access-log FILE|-\n"
         "                    a line per request (time, address, method, path, status, bytes,\n"
         "                    milliseconds) appended to FILE, or to standard output; SIGHUP opens\n"
         "                    the file again (after it was rotated)\n"
         "  --metrics-bind ADDRESS:PORT\n"
         "                    serve Prometheus metrics at http://ADDRESS:PORT/metrics (requests,\n"
         "                    latencies, refusals, connections, queues, the write-ahead log, the\n"
         "                    replay store); it has no login: bind loopback or an operator\n"
         "                    network, never the players' address (default: none)\n"
         "  --trusted-proxy CIDR\n"
         "                    a proxy in front (nginx) whose X-Forwarded-For or Forwarded header\n"
         "                    names the client: limits and logs then meter the client's address\n"
         "                    (repeatable; 10.0.0.0/8, 127.0.0.1, fd00::/8; from any other peer\n"
         "                    those headers are ignored)\n"
         "  --proxy-protocol  the trusted proxies are TCP load balancers that begin every\n"
         "                    connection with a PROXY protocol header (version 1 or 2) naming\n"
         "                    the client; from them a connection without one is refused, from\n"
         "                    any other peer such a header is a bad request\n"
         "  --verifiers N     processes that replay the players' records (brondel-verify) and mark\n"
         "                    their scores verified or rejected (default 0: records wait in the\n"
         "                    database's queue for the verifiers of the servers that have them)\n"
         "  --verifier PATH   the verifier program (default: brondel-verify beside this server)\n"
         "  --boards all|verified\n"
         "                    which scores the rank and page scripts count: all of them (default),\n"
         "                    or only those a replay of the player's own play reproduced\n"
         "  --replay-queue N  records that may wait for the verifiers (default " +
         std::to_string(d.limits.maxWaitingReplays) + ")\n"
         "  --web DIR         the browser build (scripts/build.sh --web DIR), served from / for\n"
         "                    local play\n"
         "  --web-origin ORIGIN\n"
         "                    a page of the browser build on that origin (https://play.example)\n"
         "                    may use the API, the configuration and the media (CORS; repeatable)\n"
         "  --help            this text\n"
         "\n"
         "SIGINT or SIGTERM stops the server after the requests under way; SIGHUP reopens the\n"
         "access log.\n";
}

}  // namespace server
