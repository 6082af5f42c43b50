// Server throughput and rank-lookup cost with many players, on SQLite and (when a throwaway
// cluster can start) PostgreSQL. Boards are seeded in one bulk transaction per size.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <memory>
#include <random>

#include "engine/platform/Crypto.h"
#include "engine/platform/FormEncoding.h"
#include "server/ApiService.h"
#include "server/Board.h"
#include "server/Clock.h"
#include "server/GameServer.h"
#ifdef BRONDEL_SERVER_WITH_POSTGRES
#include "server/PgConnection.h"
#endif
#include "server/Leaderboard.h"
#include "server/StorageFactory.h"
#include "tests/server/PgCluster.h"

namespace {
namespace fs = std::filesystem;
using namespace server;

// Both the service and Body use these settings, so the digest in a request is built from the same
// head and tail that the service was given.
const GameSettings kSettings{"bnch", "benchkey", "/ap/brondel/api/", "/ap/adorder/"};

struct Board {
  std::string folder;
  std::unique_ptr<Storage> storage;
  SystemClock clock;
  std::unique_ptr<ApiService> api;
  std::unique_ptr<GameServer> http;
  int port = 0;
  int players = 0;

  ~Board() {
    // Torn down from the outside in: the server refers to the API and the API to the storage. The
    // folder goes last, once the database in it is closed.
    http.reset();
    api.reset();
    storage.reset();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};


// One seeded board per (backend, size), kept while benchmarks of that size run.
Board* Seeded(bool postgres, int players, std::string& why) {
  // The key starts at -1 players, which matches no real size. A returned pointer stays good only
  // until another backend or size is asked for.
  static std::mutex mutex;
  static std::pair<bool, int> current{false, -1};
  static std::unique_ptr<Board> board;
  std::lock_guard lock(mutex);  // benchmark threads all ask at once
  if (board && current == std::pair{postgres, players}) return board.get();
  // If seeding then fails, the board stays null and the next call tries again.
  board.reset();  // one big board on disk at a time
  auto b = std::make_unique<Board>();
  if (postgres) {
#ifdef BRONDEL_SERVER_WITH_POSTGRES
    auto* cluster = test::PgCluster::Shared(why);
    if (!cluster) return nullptr;
    // The cluster is shared between sizes, so the previous board's tables are dropped before
    // seeding.
    PgConnection(cluster->conninfo()).ExecScript("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
    b->storage = OpenStorage(cluster->conninfo(), 8);
#else
    why = "built without PostgreSQL";
    return nullptr;
#endif
  } else {
    std::string pattern = (fs::temp_directory_path() / "brondel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return nullptr;
    b->folder = pattern;
    b->storage = OpenStorage(pattern + "/bench.db", 8);
  }
  // The fixed seed gives both backends the same scores for a given size.
  std::mt19937 rng(42);
  std::vector<ImportRow> rows;
  rows.reserve(players);
  // Player ids run from 1 to the player count, the range the benchmarks draw from. Cubing bunches
  // the scores: a draw of 50000 gives 0.125 × 400000 = 50000, one of 90000 gives 291600.
  for (int i = 1; i <= players; ++i) {
    // Scores bunch like real ones: many low, few high, plenty of ties.
    auto score = static_cast<std::int32_t>(std::pow(static_cast<double>(rng() % 100000) / 100000.0, 3) * 400000);
    rows.push_back({kTotalBoard, i, score, i});
  }
  b->storage->Import(rows, 0);
  b->players = players;
  ApiLimits limits;
  // These limits are set far above what the benchmark can send, so that throttling does not
  // distort the figures.
  limits.perAddress = {1e9, 1e9};
  limits.perUser = {1e9, 1e9};
  b->api = std::make_unique<ApiService>(kSettings, *b->storage, b->clock, limits);
  HttpOptions options;
  // Port 0 lets the system choose a free port; Bind reports which one, and the clients connect to
  // that.
  options.port = 0;
  b->http = std::make_unique<GameServer>(*b->api, options);
  b->port = b->http->Bind();
  b->http->Start();
  board = std::move(b);
  current = {postgres, players};
  return board.get();
}

// The digest covers the values, not the names, in field order between head and tail, so reordering
// the fields changes it. The fresh rand is added before hashing and is covered; ck is added after
// and is not. For a rank request the hashed text is head, player id, "0", "0", rand, tail.
std::string Body(const std::vector<engine::FormField>& fields) {
  std::vector<engine::FormField> all = fields;
  all.push_back({"rand", engine::RandomUuid()});
  std::string text = kSettings.hashHead;
  for (const auto& f : all) text += f.value;
  all.push_back({"ck", engine::Md5Hex(text + kSettings.hashTail)});
  return engine::EncodeForm(all);
}

void Http(benchmark::State& state, bool postgres, bool list) {
  std::string why;
  Board* b = Seeded(postgres, static_cast<int>(state.range(0)), why);
  if (!b) {
    state.SkipWithError(("no board: " + why).c_str());
    return;
  }
  httplib::Client client("127.0.0.1", b->port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  // Each benchmark thread has its own client and its own seed, so the threads ask for different
  // sequences of players.
  std::mt19937 rng(static_cast<unsigned>(state.thread_index()) + 7);
  for (auto _ : state) {
    std::string uid = std::to_string(1 + rng() % b->players);
    std::string body = list ? Body({{"diu", uid}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}})
                            : Body({{"diu", uid}, {"course", "0"}, {"stage", "0"}});
    auto res = client.Post(list ? "/ap/brondel/api/getranklist.php" : "/ap/brondel/api/getrank.php", body,
                           "application/x-www-form-urlencoded");
    // Status 200 alone does not count as success; the body must also carry error code 0.
    if (!res || res->status != 200 || res->body.find("\"errcd\":0") == std::string::npos) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// One rank lookup straight on the storage, for how its cost grows with the players.
void RankLookup(benchmark::State& state, bool postgres) {
  std::string why;
  Board* b = Seeded(postgres, static_cast<int>(state.range(0)), why);
  if (!b) {
    state.SkipWithError(("no board: " + why).c_str());
    return;
  }
  Leaderboard leaderboard(*b->storage);
  std::mt19937 rng(3);
  for (auto _ : state) {
    auto uid = static_cast<std::int32_t>(1 + rng() % b->players);
    benchmark::DoNotOptimize(leaderboard.RankOf(kTotalBoard, uid));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Registered size by size, so each board is seeded once.
  for (bool postgres : {false, true}) {
    std::string db = postgres ? "Postgres" : "Sqlite";
    for (int players : {1000, 10000, 100000, 1000000}) {
      // The lambda runs long after this loop has moved on, so it captures by value; a reference to
      // the loop variable would dangle.
      benchmark::RegisterBenchmark(("RankLookup" + db).c_str(), [=](benchmark::State& s) { RankLookup(s, postgres); })
          ->Arg(players)
          ->Unit(benchmark::kMicrosecond);
      // Only 100000 and 1000000 players get HTTP runs. Each has two request kinds at one and four
      // threads, so a database has 4 lookup runs and 8 HTTP runs.
      if (players < 100000) continue;
      for (bool list : {false, true}) {
        std::string name = (list ? "GetRankListHttp" : "GetRankHttp") + db;
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { Http(s, postgres, list); })
            ->Arg(players)
            ->Threads(1)
            ->Threads(4)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
