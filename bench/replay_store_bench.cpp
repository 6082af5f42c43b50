// What taking one "rand" costs a request, and how it scales with request threads: the table in
// the server's SQLite or PostgreSQL database against a shared Redis (SET NX EX), each a real
// store (a temp SQLite file, the throwaway PostgreSQL cluster of the tests, a throwaway
// redis-server on loopback).
//
//   build/bench/replay_store_bench [--benchmark_filter=Redis]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/platform/Crypto.h"
#include "server/Clock.h"
#include "server/RedisReplayStore.h"
#include "server/ReplayStore.h"
#include "server/StorageFactory.h"
#include "tests/server/PgCluster.h"
#include "tests/server/RedisServer.h"
#ifdef BRONDEL_SERVER_WITH_POSTGRES
#include "server/PgConnection.h"
#endif

namespace {
namespace fs = std::filesystem;
using namespace server;

enum class Kind { Sqlite, Postgres, Redis };

constexpr std::int64_t kWindowMs = 24LL * 3600 * 1000;

// Every store at most once per run, made when a benchmark first asks for it.
class Stores {
 public:
  ~Stores() {
    for (auto& s : stores_) s.reset();
    for (auto& s : storages_) s.reset();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  ReplayStore* Get(Kind kind, std::string& why) {
    std::lock_guard lock(mutex_);  // the benchmark's threads all ask at once
    const int i = static_cast<int>(kind);
    if (!stores_[i] && why_[i].empty()) Make(kind);
    why = why_[i];
    return stores_[i].get();
  }
  SystemClock clock;

 private:
  void Make(Kind kind) {
    const int i = static_cast<int>(kind);
    try {
      if (kind == Kind::Redis) {
        redis_ = test::RedisServer::Start(why_[i]);
        if (!redis_) return;
        RedisOptions options;
        options.address = *ParseRedisAddress(redis_->address());
        stores_[i] = std::make_unique<RedisReplayStore>(options, clock);
        return;
      }
      if (kind == Kind::Postgres) {
#ifdef BRONDEL_SERVER_WITH_POSTGRES
        auto* cluster = test::PgCluster::Shared(why_[i]);
        if (!cluster) return;
        PgConnection(cluster->conninfo())
            .ExecScript("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
        storages_[i] = OpenStorage(cluster->conninfo(), 8);
#else
        why_[i] = "built without PostgreSQL";
        return;
#endif
      } else {
        std::string pattern = (fs::temp_directory_path() / "brondel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
          why_[i] = "cannot make a temp folder";
          return;
        }
        folder_ = pattern;
        storages_[i] = OpenStorage(pattern + "/bench.db", 8);
      }
      stores_[i] = std::make_unique<DatabaseReplayStore>(*storages_[i]);
    } catch (const std::exception& e) {
      why_[i] = e.what();
    }
  }

  std::mutex mutex_;
  std::string folder_;
  std::unique_ptr<test::RedisServer> redis_;
  std::unique_ptr<Storage> storages_[3];
  std::unique_ptr<ReplayStore> stores_[3];
  std::string why_[3];
};

Stores& Shared() {
  static Stores stores;
  return stores;
}

// One fresh rand taken per iteration, as every writing request does.
void BM_TakeRand(benchmark::State& state, Kind kind) {
  std::string why;
  ReplayStore* store = Shared().Get(kind, why);
  if (!store) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    const bool fresh = store->Remember(engine::RandomUuid(), Shared().clock.NowMs(), kWindowMs);
    if (!fresh) state.SkipWithError("a fresh rand was taken for a replay");
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_TakeRand, SqliteTable, Kind::Sqlite)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();
BENCHMARK_CAPTURE(BM_TakeRand, PostgresTable, Kind::Postgres)
    ->Threads(1)
    ->Threads(8)
    ->Threads(64)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TakeRand, Redis, Kind::Redis)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
