// Load run of the game server as phones meet it: boards of 1k and 1M players seeded through
// "admin import", the real server in this process on SQLite and (when a throwaway cluster can
// start) PostgreSQL, and keep-alive connections of a small load client hammering getrank,
// entryrank and the around-me page at 1, 8 and 64 connections. Beside them, in the same run,
// Redis sorted sets (ZADD, ZREVRANK) at the largest size when redis-server is installed.
//
//   build/bench/server_load [--seconds S] [--sizes 1000,1000000] [--no-postgres] [--no-sqlite]
//                           [--calls getrank,entryrank,around-me] [--connections 1,8,64]
//                           [--rounds N]
//
// A 3 s point of getrank varies by some 15% from one run to the next (where the scheduler puts
// the client's and the server's threads), more than the aims comparing sizes allow for: its
// points are measured in --rounds rounds (3), one after the other, and the median is taken.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "engine/platform/Crypto.h"
#include "engine/platform/FormEncoding.h"
#include "server/AdminCommand.h"
#include "server/ApiService.h"
#include "server/Clock.h"
#include "server/GameServer.h"
#include "server/SqlStorage.h"
#include "server/StorageFactory.h"
#include "tests/server/LoopbackSocket.h"
#include "tests/server/PgCluster.h"
#include "tests/server/RedisServer.h"
#ifdef BRONDEL_SERVER_WITH_POSTGRES
#include "server/PgConnection.h"
#endif

namespace {
namespace fs = std::filesystem;
using namespace server;
using Clock = std::chrono::steady_clock;

// Client and server share this one object: FormPost takes the path and both hash parts from it,
// and RunServer hands it to ApiService, so a change here reaches both sides at once.
const GameSettings kSettings{"bnch", "benchkey", "/ap/brondel/api/", "/ap/adorder/"};

// One keep-alive TCP connection speaking just enough HTTP/1.1 or RESP.
class Connection {
 public:
  explicit Connection(int port) : fd_(test::ConnectLoopback(port)), ok_(fd_ >= 0) {}
  ~Connection() { close(fd_); }
  // Once false it stays false, since no method sets it back. Hammer uses it to tell a broken
  // connection, which it replaces and retries, from an answer that arrived but was not the wanted
  // one.
  bool ok() const { return ok_; }

  bool Send(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      // send may take just part of the bytes, so the loop goes on from where it stopped.
      // MSG_NOSIGNAL turns a write to a connection the server has closed into an error; without it
      // SIGPIPE would end the whole bench.
      ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return ok_ = false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // One HTTP answer: its status and body; status 0 when the connection failed.
  int HttpAnswer(std::string& body) {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return 0;
    }
    // "HTTP/1.1 " is nine characters long, so the number starts at offset 9: "HTTP/1.1 200 OK"
    // gives 200.
    int status = std::atoi(buffer_.c_str() + 9);
    std::size_t at = buffer_.find("Content-Length: ");
    // A match beyond the end of the headers belongs to the body, and npos is larger than any
    // offset, so both count as no header and a length of 0. The name must come in exactly this
    // spelling; stoul stops at the line end after the digits.
    std::size_t length = at < end ? std::stoul(buffer_.substr(at + 16)) : 0;
    while (buffer_.size() < end + 4 + length) {
      if (!Fill()) return 0;
    }
    body = buffer_.substr(end + 4, length);
    // Removes this answer and nothing more: bytes already received after it stay in the buffer for
    // the next call.
    buffer_.erase(0, end + 4 + length);
    return status;
  }
  // One RESP reply line (integers, nil, simple strings and errors are one line each).
  bool RespLine(std::string& line) {
    std::size_t end;
    while ((end = buffer_.find("\r\n")) == std::string::npos) {
      if (!Fill()) return false;
    }
    line = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    return true;
  }

 private:
  bool Fill() {
    char chunk[16384];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    // 0 means the peer closed the connection, a negative value an error. Both mark the connection
    // as broken, and the reader waiting for more bytes gives up.
    if (n <= 0) return ok_ = false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  // Must stay declared before ok_: members are initialised in this order, and the constructor
  // works out ok_ from fd_.
  int fd_;
  bool ok_ = false;
  std::string buffer_;
};

// Encodes a command as a RESP array of bulk strings, where the lengths count bytes. {"ZREVRANK",
// "total", "7"} becomes *3, $8, ZREVRANK, $5, total, $1, 7, each ended by CRLF.
std::string Resp(const std::vector<std::string>& words) {
  std::string out = "*" + std::to_string(words.size()) + "\r\n";
  for (const auto& w : words) out += "$" + std::to_string(w.size()) + "\r\n" + w + "\r\n";
  return out;
}

// The order of steps matters. "rand" is added first so that its value goes into the hash; the hash
// runs over hashHead, the values in field order and hashTail; "ck" comes last because it carries
// the result. The fields are taken by value since both are appended here.
std::string FormPost(const std::string& script, std::vector<engine::FormField> fields) {
  fields.push_back({"rand", engine::RandomUuid()});
  std::string text = kSettings.hashHead;
  for (const auto& f : fields) text += f.value;
  fields.push_back({"ck", engine::Md5Hex(text + kSettings.hashTail)});
  std::string body = engine::EncodeForm(fields);
  return "POST " + kSettings.apiPath + script +
         " HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// "requests" counts the ones that succeeded, and the rate and percentiles rest on these. "errors"
// counts those that still failed after the one retry a broken connection gets.
struct Figures {
  double perSecond = 0, p50Ms = 0, p99Ms = 0;
  long requests = 0, errors = 0;
  double pagesPerRequest = -1;  // SQLite writes: pages the requests put into the log, each
  std::vector<double> rounds;   // requests/s of each round, when measured in rounds
};

// `connections` clients for `seconds`, each sending one request after the other.
Figures Hammer(int connections, double seconds,
               const std::function<bool(Connection&, std::mt19937&)>& request,
               const std::function<int()>& open) {
  // One list per thread, all created before the threads start, so the threads can append without a
  // lock. The error count is shared by them and therefore atomic.
  std::vector<std::vector<double>> latencies(connections);
  std::atomic<long> errors{0};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int t = 0; t < connections; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs. The rest
    // is captured by reference, which holds because the threads are joined before this function
    // returns.
    threads.emplace_back([&, t] {
      // Fixed seeds, different per connection: 1 for the first, 7920 for the second. Rounds and
      // backends thus start from the same random streams, while the clients of one run do not all
      // ask for the same players.
      std::mt19937 rng(static_cast<unsigned>(t) * 7919 + 1);
      auto connection = std::make_unique<Connection>(open());
      // The deadline is checked between requests, so one sent just before it is still finished and
      // counted.
      while (Clock::now() < end) {
        const auto sent = Clock::now();
        bool done = request(*connection, rng);
        if (!done && !connection->ok()) {
          // The server ends a connection after many requests, as it should; take a new one.
          connection = std::make_unique<Connection>(open());
          // One retry, drawn with new random values. The latency still runs from the first
          // attempt, so reconnecting is part of the figure.
          done = request(*connection, rng);
        }
        if (!done) {
          ++errors;
          // A failed request leaves no latency behind, and the next one begins on a new connection
          // with an empty buffer.
          connection = std::make_unique<Connection>(open());
          continue;
        }
        latencies[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Figures f;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  f.requests = static_cast<long>(all.size());
  f.perSecond = static_cast<double>(all.size()) / elapsed;
  if (!all.empty()) {
    f.p50Ms = all[all.size() / 2];
    // The list is sorted, so a percentile is an index: with 200 samples p50 is entry 100 and p99
    // entry 198. With a single sample both are entry 0.
    f.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  f.errors = errors;
  return f;
}

void Print(const std::string& backend, int players, const std::string& call, int connections,
           const Figures& f) {
  char pages[48] = "";
  if (f.pagesPerRequest >= 0) std::snprintf(pages, sizeof pages, "  %5.1f pages each", f.pagesPerRequest);
  std::string rounds;
  for (double r : f.rounds)
    rounds += (rounds.empty() ? "  median of " : " / ") + std::to_string(std::lround(r));
  // The text made for the errors is a temporary that lives until the end of this statement, long
  // enough for printf to read it.
  std::printf("%-10s %8d  %-12s %4d  %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms%s%s%s\n", backend.c_str(),
              players, call.c_str(), connections, f.perSecond, f.p50Ms, f.p99Ms, pages, rounds.c_str(),
              f.errors ? ("  errors " + std::to_string(f.errors)).c_str() : "");
  std::fflush(stdout);
}

std::int32_t SeedScore(std::mt19937& rng) {
  // Scores bunch like real ones: many low, few high, plenty of ties.
  return static_cast<std::int32_t>(std::pow(static_cast<double>(rng() % 100000) / 100000.0, 3) * 400000);
}

// The seeded rows file for "admin import".
std::string WriteRows(const fs::path& folder, int players) {
  const fs::path file = folder / ("rows-" + std::to_string(players) + ".txt");
  std::ofstream out(file);
  // The fixed seed gives the same scores in each run. RunRedis draws from the same seed in the
  // same player order, so its set holds the same scores as the imported boards.
  std::mt19937 rng(42);
  for (int i = 1; i <= players; ++i) out << i << ' ' << SeedScore(rng) << ' ' << i << '\n';
  return file.string();
}

using Results = std::map<std::tuple<std::string, int, std::string, int>, Figures>;

// What one run measures (the command line narrows it, e.g. to profile one call).
struct Plan {
  double seconds = 3;
  std::vector<int> sizes{1000, 1000000};
  std::vector<std::string> calls{"getrank", "entryrank", "around-me"};
  std::vector<int> connections{1, 8, 64};
  bool sqlite = true;
  bool postgres = true;
  int rounds = 3;  // of the getrank points

  bool Measures(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

// Seeds one backend, starts the server on it, measures the planned calls and files the figures in
// results. If the import fails it returns with nothing filed, and the aims in main leave that
// backend out.
void RunServer(const std::string& backend, const std::string& target, int players, const Plan& plan,
               const std::string& rows, Results& results) {
  auto storage = OpenStorage(target);  // as the server opens it; also makes the schema the import fills
  // What a score post costs the SQLite log, in pages.
  const auto* sql = backend == "SQLite" ? dynamic_cast<const SqlStorage*>(storage.get()) : nullptr;
  const auto seedStart = Clock::now();
  std::ostringstream out, err;
  if (RunAdminCommand({"import", "--board", "total", "--file", rows, "--db", target}, "", out, err) != 0) {
    std::cerr << "import failed: " << err.str();
    return;
  }
  std::printf("%-10s %8d  seeded in %.1f s\n", backend.c_str(), players,
              std::chrono::duration<double>(Clock::now() - seedStart).count());
  SystemClock clock;
  ApiLimits limits;
  // All the load comes from this one machine, and at such rates ordinary limits would have the
  // bench measure refusals.
  limits.perAddress = limits.perAddressDownloads = limits.perUser = {1e9, 1e9};
  ApiService api(kSettings, *storage, clock, limits);
  HttpOptions options;
  // Port 0 lets the system pick a free one; Bind gives back the number the clients connect to.
  options.port = 0;
  GameServer http(api, options);
  const int port = http.Bind();
  http.Start();

  // Draws from 1 to players, the ids WriteRows has written, so the requests ask for players who
  // are on the board.
  auto uid = [&](std::mt19937& rng) { return std::to_string(1 + rng() % static_cast<unsigned>(players)); };
  auto call = [](Connection& c, const std::string& request) {
    std::string body;
    // Status 200 alone is not enough: an answer whose errcd is not 0 also counts as failed, or
    // quick refusals would pass for good throughput.
    return c.Send(request) && c.HttpAnswer(body) == 200 && body.find("\"errcd\":0") != std::string::npos;
  };
  const std::vector<std::pair<std::string, std::function<bool(Connection&, std::mt19937&)>>> calls = {
      {"getrank",
       [&](Connection& c, std::mt19937& rng) {
         return call(c, FormPost("getrank.php", {{"diu", uid(rng)}, {"course", "0"}, {"stage", "0"}}));
       }},
      {"entryrank",
       [&](Connection& c, std::mt19937& rng) {
         // Each part is a third of a seeded score, so the posted sum stays in the range of the
         // board. It is sent as both scorec and scoret, and matches the three parts.
         std::int32_t s1 = SeedScore(rng) / 3, s2 = SeedScore(rng) / 3, s3 = SeedScore(rng) / 3;
         std::string course = std::to_string(s1 + s2 + s3);
         return call(c, FormPost("entryrank.php", {{"diu", uid(rng)},
                                                   {"scores1", std::to_string(s1)},
                                                   {"scores2", std::to_string(s2)},
                                                   {"scores3", std::to_string(s3)},
                                                   {"scorec", course},
                                                   {"scoret", course},
                                                   {"course", "1"}}));
       }},
      {"around-me",
       [&](Connection& c, std::mt19937& rng) {
         return call(c, FormPost("getranklist.php",
                                 {{"diu", uid(rng)}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}}));
       }},
  };
  for (const auto& [name, request] : calls) {
    if (!plan.Measures(name)) continue;
    const bool inRounds = name == "getrank" && plan.rounds > 1;
    std::map<int, std::vector<Figures>> measured;  // connections → one per round
    // Rounds are the outer loop, so the points of one connection count lie apart in time: 1, 8,
    // 64, then 1, 8, 64 again. A short disturbance then spoils one round rather than all rounds of
    // one point.
    for (int round = 0; round < (inRounds ? plan.rounds : 1); ++round) {
      for (int connections : plan.connections) {
        const std::int64_t pagesBefore = sql ? sql->LogPagesWritten() : 0;
        Figures f = Hammer(connections, plan.seconds, request, [port] { return port; });
        // The counter runs on for the whole life of the storage, so the value from before the run
        // is taken off, which keeps the import and earlier points out.
        if (sql && name == "entryrank" && f.requests > 0)
          f.pagesPerRequest = static_cast<double>(sql->LogPagesWritten() - pagesBefore) / f.requests;
        measured[connections].push_back(f);
      }
    }
    for (int connections : plan.connections) {
      std::vector<Figures>& all = measured[connections];
      std::sort(all.begin(), all.end(),
                [](const Figures& a, const Figures& b) { return a.perSecond < b.perSecond; });
      // Takes the whole middle round, so its rate and percentiles belong together. Three rounds
      // give entry 1; four give entry 2, the faster of the middle pair.
      Figures f = all[all.size() / 2];
      if (inRounds) {
        for (const Figures& r : all) f.rounds.push_back(r.perSecond);
      }
      Print(backend, players, name, connections, f);
      results[{backend, players, name, connections}] = f;
    }
  }
  // The clients are joined by now. The server stops here, while the ApiService and the storage it
  // answers from still exist.
  http.Stop();
}

void RunRedis(int players, const Plan& plan, Results& results) {
  std::string why;
  auto redis = test::RedisServer::Start(why);
  if (!redis) {
    std::printf("Redis     (no comparison: %s)\n", why.c_str());
    return;
  }
  const int port = redis->port();
  Connection admin(port);
  if (!admin.ok()) {
    std::printf("Redis     (no comparison: cannot connect)\n");
    return;
  }
  std::string line;
  std::mt19937 rng(42);
  const auto seedStart = Clock::now();
  // Sends 1000 players per ZADD and waits for the reply before the next: 2500 players make batches
  // starting at 1, 1001 and 2001, the last holding 500.
  for (int from = 1; from <= players; from += 1000) {
    std::vector<std::string> words{"ZADD", "total"};
    for (int i = from; i < from + 1000 && i <= players; ++i) {
      words.push_back(std::to_string(SeedScore(rng)));
      words.push_back(std::to_string(i));
    }
    admin.Send(Resp(words));
    admin.RespLine(line);
  }
  std::printf("%-10s %8d  seeded in %.1f s\n", "Redis", players,
              std::chrono::duration<double>(Clock::now() - seedStart).count());
  auto member = [&](std::mt19937& r) { return std::to_string(1 + r() % static_cast<unsigned>(players)); };
  const std::vector<std::pair<std::string, std::function<bool(Connection&, std::mt19937&)>>> calls = {
      {"ZREVRANK",
       [&](Connection& c, std::mt19937& r) {
         std::string reply;
         // An integer reply starts with ':'. A nil for a missing member or an error starts
         // differently and counts as a failed request.
         return c.Send(Resp({"ZREVRANK", "total", member(r)})) && c.RespLine(reply) && reply[0] == ':';
       }},
      {"ZADD",
       [&](Connection& c, std::mt19937& r) {
         std::string reply;
         // GT lets a new score replace a member's old one just when it is higher. The reply is the
         // number of members added, so 0 is normal here and still a success.
         return c.Send(Resp({"ZADD", "total", "GT", std::to_string(SeedScore(r)), member(r)})) &&
                c.RespLine(reply) && reply[0] == ':';
       }},
  };
  for (const auto& [name, request] : calls) {
    for (int connections : plan.connections) {
      Figures f = Hammer(connections, plan.seconds, request, [port] { return port; });
      Print("Redis", players, name, connections, f);
      results[{"Redis", players, name, connections}] = f;
    }
  }
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::stringstream list(text);
  for (std::string w; std::getline(list, w, ',');) words.push_back(w);
  return words;
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  // atoi turns a word that is no number, or an empty one as in "1,,8", into 0, which the check in
  // main refuses.
  for (const auto& w : Split(text)) numbers.push_back(std::atoi(w.c_str()));
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  Plan plan;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last without its value matches no branch that needs one and ends in the
    // usage text.
    const bool value = i + 1 < argc;
    if (a == "--seconds" && value) {
      plan.seconds = std::atof(argv[++i]);
    } else if (a == "--sizes" && value) {
      plan.sizes = Numbers(argv[++i]);
    } else if (a == "--calls" && value) {
      plan.calls = Split(argv[++i]);
    } else if (a == "--connections" && value) {
      plan.connections = Numbers(argv[++i]);
    } else if (a == "--rounds" && value) {
      plan.rounds = std::atoi(argv[++i]);
    } else if (a == "--no-postgres") {
      plan.postgres = false;
    } else if (a == "--no-sqlite") {
      plan.sqlite = false;
    } else {
      std::cerr << "usage: server_load [--seconds S] [--sizes N,N] [--calls getrank,entryrank,around-me]\n"
                   "                   [--connections 1,8,64] [--rounds N] [--no-sqlite] [--no-postgres]\n";
      return 2;
    }
  }
  // The code below relies on this: the largest and smallest size are read from the list without
  // asking whether it is empty, and player ids are drawn with a remainder by the size, which must
  // not be zero.
  if (plan.sizes.empty() || plan.connections.empty() || plan.rounds <= 0 ||
      std::any_of(plan.sizes.begin(), plan.sizes.end(), [](int n) { return n <= 0; }) ||
      std::any_of(plan.connections.begin(), plan.connections.end(), [](int n) { return n <= 0; })) {
    std::cerr << "server_load: sizes, connection counts and rounds must be positive\n";
    return 2;
  }
  std::printf("server load: %.1f s a point on %u hardware threads, load average ", plan.seconds,
              std::thread::hardware_concurrency());
  // Copies the file's text straight to the output. cout and printf share one order by default, so
  // it lands after the words just printed.
  std::ifstream("/proc/loadavg") >> std::cout.rdbuf();
  std::cout << std::flush;

  std::string pattern = (fs::temp_directory_path() / "brondel-load-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real folder from
  // here on.
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path folder = pattern;
  Results results;
  for (int players : plan.sizes) {
    const std::string rows = WriteRows(folder, players);
    if (plan.sqlite) {
      RunServer("SQLite", (folder / ("load-" + std::to_string(players) + ".db")).string(), players, plan,
                rows, results);
    }
    if (plan.postgres) {
#ifdef BRONDEL_SERVER_WITH_POSTGRES
      std::string why;
      if (auto* cluster = test::PgCluster::Shared(why)) {
        // Sizes may meet the same cluster, so the schema is emptied first; otherwise the rows of a
        // smaller board would remain under the next one.
        PgConnection(cluster->conninfo())
            .ExecScript("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
        RunServer("PostgreSQL", cluster->conninfo(), players, plan, rows, results);
      } else {
        std::printf("PostgreSQL (no throwaway cluster: %s)\n", why.c_str());
      }
#endif
    }
    fs::remove(rows);
  }
  const int largest = *std::max_element(plan.sizes.begin(), plan.sizes.end());
  // The one aim that needs Redis compares it with getrank, so a plan without that call skips it.
  if (plan.Measures("getrank")) RunRedis(largest, plan, results);

  // The aims, from the figures of this run.
  auto at = [&](const std::string& b, int n, const std::string& c, int k) -> const Figures* {
    auto it = results.find({b, n, c, k});
    // nullptr means the point was not measured, through the plan or a backend that did not run;
    // the aims then leave out their line. The pointers hold because nothing is added to results
    // any more.
    return it == results.end() ? nullptr : &it->second;
  };
  std::printf("\naims:\n");
  double worst = 0;
  bool measured = false;
  for (const char* c : {"getrank", "entryrank", "around-me"}) {
    // The aims look at 64 connections by a fixed number, so a --connections list without 64 prints
    // neither this one nor the Redis one.
    if (const Figures* f = at("SQLite", largest, c, 64)) {
      worst = std::max(worst, f->p99Ms);
      measured = true;
    }
  }
  if (measured) {
    std::printf("  p99 of every call at 64 connections on SQLite at %d: %.2f ms (aim < 50 ms)\n", largest,
                worst);
  }
  const int smallest = *std::min_element(plan.sizes.begin(), plan.sizes.end());
  for (int k : plan.connections) {
    const Figures* big = at("SQLite", largest, "getrank", k);
    const Figures* small = at("SQLite", smallest, "getrank", k);
    if (big && small && big->perSecond > 0) {
      // With the same number of connections, time per request goes as the inverse of the rate, so
      // the small board's rate stands on top: 12000 against 10000 req/s gives 1.20x.
      std::printf("  getrank at %d conns, %d vs %d players: %.2fx the time (aim <= 1.2x)\n", k, largest,
                  smallest, small->perSecond / big->perSecond);
    }
  }
  for (const char* b : {"SQLite", "PostgreSQL"}) {
    const Figures* ours = at(b, largest, "getrank", 64);
    const Figures* redis = at("Redis", largest, "ZREVRANK", 64);
    if (ours && redis && redis->perSecond > 0) {
      std::printf("  getrank on %s vs Redis ZREVRANK at 64 conns: %.2f of its throughput (aim >= 0.25)\n", b,
                  ours->perSecond / redis->perSecond);
    }
  }
  std::error_code ec;
  // With the error code given, a folder that cannot be removed throws nothing. A missed aim does
  // not change the exit status either; it is there to be read in the output.
  fs::remove_all(folder, ec);
  return 0;
}
