// Scale of the production layout on this machine: nginx with the shipped site file (HTTPS, HTTP/1.1
// keep-alive from the players, keep-alive to the servers) in front of 1, 2 and 4 brondel-server
// processes on one PostgreSQL holding a board of 1M players and one Redis for the rands. 64
// keep-alive HTTPS connections post scores (entryrank) and read ranks (getrank) through it, and
// beside them nginx serves a media file from the static folder, set against the server's own
// serving of the same file over plain HTTP.
//
//   cd build && bench/cluster_scale [--seconds S] [--players N] [--instances 1,2,4]
//                                   [--connections 64]
//
// Every process runs on the cores this one may use (start it under taskset to choose them);
// the run prints them. Rate limits are lifted on the servers: this measures capacity, and all
// load comes from one address.
#include <sched.h>
#include <unistd.h>

#include <cctype>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/AdminCommand.h"
#include "server/Options.h"
#include "server/StorageFactory.h"
#include "tests/common/NginxServer.h"
#include "tests/common/ProductionSite.h"
#include "tests/common/TestCa.h"
#include "tests/server/PgCluster.h"
#include "tests/server/RedisServer.h"
#include "tests/server/ServerHarness.h"

namespace {
namespace fs = std::filesystem;
using namespace server;
using server::test::GameClient;
using Wall = std::chrono::steady_clock;

// Results of one Drive run. The rate and both percentiles cover successful requests only, and the
// percentiles stay 0 when none succeeded.
struct Figures {
  double perSecond = 0, p50Ms = 0, p99Ms = 0;
  long errors = 0;
};

// `connections` players, each on a keep-alive connection of its own, one request after another
// for `seconds`; a request is answered when `request` says so.
Figures Drive(int connections, double seconds, const std::function<std::unique_ptr<GameClient>()>& open,
              const std::function<bool(GameClient&, std::mt19937&)>& request) {
  // One list per player, sized before any thread starts. Each thread appends only to its own list,
  // so no lock is needed; the error count is shared and therefore atomic.
  std::vector<std::vector<double>> took(static_cast<std::size_t>(connections));
  std::atomic<long> errors{0};
  std::vector<std::thread> players;
  const auto start = Wall::now();
  const auto end = start + std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(seconds));
  for (int p = 0; p < connections; ++p) {
    players.emplace_back([&, p] {
      // Seeding by player index gives every run the same sequence of draws per connection, so
      // points can be compared.
      std::mt19937 rng(static_cast<unsigned>(p) * 7919 + 11);
      std::unique_ptr<GameClient> client = open();
      std::vector<double>& mine = took[static_cast<std::size_t>(p)];
      // The deadline is checked only before sending. A request under way at the end still
      // completes and counts, which is why the rate divides by measured time and not by `seconds`.
      while (Wall::now() < end) {
        const auto sent = Wall::now();
        if (request(*client, rng)) {
          mine.push_back(std::chrono::duration<double, std::milli>(Wall::now() - sent).count());
        } else {
          ++errors;
        }
      }
    });
  }
  // The threads hold references to locals of this function and write into `took`, so all must
  // finish before the lists are merged.
  for (auto& t : players) t.join();
  std::vector<double> all;
  for (const auto& t : took) all.insert(all.end(), t.begin(), t.end());
  std::sort(all.begin(), all.end());
  Figures f;
  f.perSecond = static_cast<double>(all.size()) / std::chrono::duration<double>(Wall::now() - start).count();
  if (!all.empty()) {
    // Index into the sorted times: with 200 samples p50 is all[100] and p99 is all[198]; with a
    // single sample both are all[0].
    f.p50Ms = all[all.size() / 2];
    f.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  f.errors = errors;
  return f;
}

// CPU seconds (user and system) a process and all its descendants have used so far, from /proc.
double CpuOfTree(int root) {
  // One pass over /proc records each process's parent and CPU time; the tree is worked out
  // afterwards, because a child may be listed before its parent.
  std::map<int, int> parent;
  std::map<int, double> seconds;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name sits in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last ')'. A process that ended meanwhile yields empty text and is skipped.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    int ppid = 0;
    // The text now begins at field 3, the state, so `i` follows the numbering of proc(5): 4 is the
    // parent pid, 14 the user ticks and 15 the system ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 4) ppid = std::atoi(field.c_str());
      if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    }
    const int pid = std::atoi(name.c_str());
    parent[pid] = ppid;
    // Ticks become seconds: 250 ticks at 100 per second are 2.5 s.
    seconds[pid] = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  double total = 0;
  // Each process climbs its parents until it meets `root` or runs out. With 30 under 20 under 10
  // and root 10, all three are added, each once. A parent that was not recorded ends the climb.
  for (const auto& [pid, used] : seconds)
    for (int p = pid; p > 1; p = parent.count(p) ? parent[p] : 0)
      if (p == root) {
        total += used;
        break;
      }
  return total;
}

// Where the CPU of one measured point went: this process (the players), nginx, the servers,
// PostgreSQL and Redis.
struct CpuShares {
  std::vector<int> roots;  // self, nginx, servers..., postgres, redis
  std::vector<double> at;
  // Refills `at` so that at[i] belongs to roots[i]. Two marks can be subtracted only if their
  // roots are the same and in the same order.
  void Mark() {
    at.clear();
    for (int r : roots) at.push_back(CpuOfTree(r));
  }
  // Relies on the order of `roots`: the servers start at index 2, and PostgreSQL and Redis are
  // taken from the end because the number of servers varies. `servers` must equal the number of
  // server roots.
  std::string Since(const CpuShares& before, int servers) const {
    std::vector<double> used;
    for (std::size_t i = 0; i < at.size(); ++i) used.push_back(at[i] - before.at[i]);
    double ours = 0;
    for (int i = 0; i < servers; ++i) ours += used[2 + static_cast<std::size_t>(i)];
    char line[200];
    std::snprintf(line, sizeof line, "cpu-s: players %.1f  nginx %.1f  servers %.1f  postgres %.1f  redis %.1f",
                  used[0], used[1], ours, used[used.size() - 2], used.back());
    return line;
  }
};

// The CPUs this process may be scheduled on and their count, such as "0,1,2 (3)"; "?" when the
// affinity mask cannot be read.
std::string Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
  std::string list;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) list += (list.empty() ? "" : ",") + std::to_string(c);
  return list + " (" + std::to_string(CPU_COUNT(&set)) + ")";
}

// Splits at commas: "1,2,4" gives 1, 2, 4. A word that is no number becomes 0 and an empty text
// gives an empty list; main refuses both.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  std::stringstream list(text);
  for (std::string w; std::getline(list, w, ',');) numbers.push_back(std::atoi(w.c_str()));
  return numbers;
}

void Print(int instances, const char* what, int connections, const Figures& f, const std::string& cpu) {
  std::printf("%9d  %-26s %4d  %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  errors %ld  %s\n", instances, what,
              connections, f.perSecond, f.p50Ms, f.p99Ms, f.errors, cpu.c_str());
  // Each row appears as soon as its point is done, even when the output goes to a pipe or file.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5;
  int players = 1'000'000;
  std::vector<int> instanceCounts{1, 2, 4};
  int connections = 64;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last without its value matches no branch below and ends in the usage
    // message.
    const bool value = i + 1 < argc;
    if (a == "--seconds" && value) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--players" && value) {
      players = std::atoi(argv[++i]);
    } else if (a == "--instances" && value) {
      instanceCounts = Numbers(argv[++i]);
    } else if (a == "--connections" && value) {
      connections = std::atoi(argv[++i]);
    } else {
      std::cerr << "usage: cluster_scale [--seconds S] [--players N] [--instances 1,2,4] [--connections 64]\n";
      return 2;
    }
  }
  if (seconds <= 0 || players <= 0 || connections <= 0 || instanceCounts.empty() ||
      std::any_of(instanceCounts.begin(), instanceCounts.end(), [](int n) { return n <= 0; })) {
    std::cerr << "cluster_scale: seconds, players, instances and connections must be positive\n";
    return 2;
  }
  std::printf("cluster scale: %.1f s a point, %d players, cores %s, load average ", seconds, players,
              Cores().c_str());
  std::ifstream("/proc/loadavg") >> std::cout.rdbuf();
  std::cout << std::flush;

  std::string pattern = (fs::temp_directory_path() / "brondel-scale-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name only after this
  // call.
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path folder = pattern;
  std::string why;
  TestCa ca;
  TestCa::Issued cert;
  auto pg = test::PgCluster::Start(why);
  auto redis = pg ? test::RedisServer::Start(why) : nullptr;
  // The steps run in order and stop at the first failure, so `why` is not passed on to a later
  // step before it is printed.
  if (!pg || !redis || !ca.Create(folder.string(), why) ||
      !ca.Issue("host", {"127.0.0.1"}, -60, 86400, cert, why)) {
    std::cerr << "cluster_scale: " << why << "\n";
    return 1;
  }

  // The board: players 1..N with scores that bunch like real ones, through admin import.
  {
    const fs::path rows = folder / "rows.txt";
    std::ofstream out(rows);
    // The fixed seed gives the same board for the same number of players.
    std::mt19937 rng(42);
    // Cubing a uniform draw crowds the scores towards the low end: a draw of 0.5 gives 0.125 ×
    // 400000 = 50000, while 0.9 gives about 291600.
    for (int p = 1; p <= players; ++p)
      out << p << ' ' << static_cast<int>(std::pow((rng() % 100000) / 100000.0, 3) * 400000) << ' ' << p << '\n';
    // Closing flushes the last rows to disk; the import opens the file by its path and would
    // otherwise miss them.
    out.close();
    OpenStorage(pg->conninfo());  // the schema the import fills
    std::ostringstream said, failed;
    const auto seeding = Wall::now();
    if (RunAdminCommand({"import", "--board", "total", "--file", rows.string(), "--db", pg->conninfo()}, "", said,
                        failed) != 0) {
      std::cerr << "cluster_scale: import failed: " << failed.str();
      return 1;
    }
    std::printf("seeded %d players in %.1f s\n\n", players,
                std::chrono::duration<double>(Wall::now() - seeding).count());
  }
  std::printf("instances  call                       conns        rate      latency\n");

  const std::string limitless = "1000000/1000000";
  for (int n : instanceCounts) {
    // Servers and nginx live for one pass of the loop, and nginx, declared later, is destroyed
    // first. The database is shared by all passes, so scores posted at one point are still there
    // for the next.
    std::vector<std::unique_ptr<test::ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < n; ++i) {
      servers.push_back(std::make_unique<test::ServerProcess>(std::vector<std::string>{
          "--db", pg->conninfo(), "--redis", redis->address(), "--trusted-proxy", "127.0.0.1",
          "--limit-address", limitless, "--limit-player", limitless, "--limit-downloads", limitless,
          "--connections-per-address", "100000"}));
      if (servers.back()->port() <= 0) {
        std::cerr << "cluster_scale: a server did not start: " << servers.back()->ErrorOutput();
        return 1;
      }
      ports.push_back(servers.back()->port());
    }
    // The site file names every server port, so all servers must be up before nginx starts.
    auto nginx = NginxServer::Start(ProductionSiteFile(BRONDEL_SOURCE_DIR, ports, cert, DefaultServerOptions().staticDir,
                                                       std::string(BRONDEL_SOURCE_DIR) +
                                                           "/packaging/nginx/brondel-proxy.conf"),
                                    2, why, 4);
    if (!nginx) {
      std::cerr << "cluster_scale: nginx: " << why << "\n";
      return 1;
    }
    const std::string https = "https://127.0.0.1:" + std::to_string(nginx->port(0));
    // Runs inside each player's thread, so every player gets a client of its own; the captured
    // variables are only read there.
    const auto throughNginx = [&] {
      auto client = std::make_unique<GameClient>(https, test::LoadClientSettings(), ca.certFile());
      client->http().set_keep_alive(true);
      return client;
    };
    // Draws from 1 to `players`, the very ids seeded above: with 1,000,000 players a raw draw of
    // 2,500,000 becomes 500001.
    const auto uid = [&](std::mt19937& rng) { return std::to_string(1 + rng() % static_cast<unsigned>(players)); };
    const auto getrank = [&](GameClient& c, std::mt19937& rng) {
      return c.Call("getrank.php", {{"diu", uid(rng)}, {"course", "0"}, {"stage", "0"}}).errcd == 0;
    };
    // Posts three equal stage scores and their sum as both totals, so the figures agree: 1234 per
    // stage makes 3702.
    const auto entryrank = [&](GameClient& c, std::mt19937& rng) {
      const std::string s = std::to_string(rng() % 100000), course = std::to_string(3 * std::stoi(s));
      return c.Call("entryrank.php", {{"diu", uid(rng)},
                                      {"scores1", s},
                                      {"scores2", s},
                                      {"scores3", s},
                                      {"scorec", course},
                                      {"scoret", course},
                                      {"course", "1"}})
                 .errcd == 0;
    };
    // The roots go in the order CpuShares::Since reads them, and must be complete before `measure`
    // copies them.
    CpuShares cpu;
    cpu.roots.push_back(static_cast<int>(getpid()));
    cpu.roots.push_back(static_cast<int>(nginx->pid()));
    for (const auto& s : servers) cpu.roots.push_back(static_cast<int>(s->pid()));
    // PostgreSQL's backends are children of the postmaster, so this one root covers them all.
    cpu.roots.push_back(pg->postmasterPid());
    cpu.roots.push_back(static_cast<int>(redis->pid()));
    const auto measure = [&](const char* what, const std::function<std::unique_ptr<GameClient>()>& open,
                             const std::function<bool(GameClient&, std::mt19937&)>& request) {
      // The copy brings the same roots along. Both marks are taken outside Drive, so scanning
      // /proc does not count towards the request rate.
      CpuShares before = cpu;
      before.Mark();
      const Figures f = Drive(connections, seconds, open, request);
      cpu.Mark();
      Print(n, what, connections, f, cpu.Since(before, n));
    };
    // The figures are dropped. Because Drive seeds by index, this second asks for the same players
    // with which the getrank run after it begins.
    Drive(connections, 1, throughNginx, getrank);  // warm: connections, sessions, caches
    measure("getrank via nginx", throughNginx, getrank);
    measure("entryrank via nginx", throughNginx, entryrank);
    // The media comparison does not depend on the number of servers, so it runs for the first
    // count only, or again if that count is repeated in the list.
    if (n == instanceCounts.front()) {
      const std::string media = "/ap/media/signboard/brondel_signboard.png";
      const auto fetch = [&](GameClient& c, std::mt19937&) {
        auto r = c.http().Get(media.c_str());
        return r && r->status == 200 && !r->body.empty();
      };
      measure("media via nginx (HTTPS)", throughNginx, fetch);
      // Goes straight to the first server's port, bypassing nginx and TLS; the request itself is
      // the same `fetch`.
      const auto direct = [&] {
        auto client = std::make_unique<GameClient>(ports[0], test::LoadClientSettings());
        client->http().set_keep_alive(true);
        return client;
      };
      measure("media from a server (HTTP)", direct, fetch);
    }
  }
  // With an error code remove_all does not throw, so a folder that cannot be deleted leaves the
  // finished run successful.
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
