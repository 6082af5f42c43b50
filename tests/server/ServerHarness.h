#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/ApiService.h"
#include "server/Clock.h"
#include "server/GameServer.h"
#include "server/ReplayStore.h"
#include "server/Storage.h"

namespace server::test {

enum class Backend { Sqlite, Postgres };
std::string BackendName(Backend backend);
inline void PrintTo(Backend backend, std::ostream* os) {
  *os << BackendName(backend);
}

// An empty database of one backend for one test: a SQLite file in a temp folder, or a fresh
// schema in the shared throwaway PostgreSQL cluster.
class ScratchDatabase {
 public:
  // nullptr with `why` when the backend cannot run here (then the test skips).
  static std::unique_ptr<ScratchDatabase> Create(Backend backend, std::string& why);
  ScratchDatabase() = default;
  ~ScratchDatabase();
  const std::string& target() const { return target_; }  // what --db takes
  Storage& storage() { return *storage_; }

 private:
  std::string folder_;
  std::string target_;
  std::unique_ptr<Storage> storage_;
};

// A test run once on each backend, each time on an empty database of its own.
class BackendStorageTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    std::string why;
    db_ = ScratchDatabase::Create(GetParam(), why);
    if (!db_) GTEST_SKIP() << BackendName(GetParam()) << " unavailable: " << why;
  }
  Storage& storage() { return db_->storage(); }
  std::int32_t NewUser() { return storage().CreateUser({"os", "device", false, ""}, 0); }
  std::unique_ptr<ScratchDatabase> db_;
};

// The game's settings file as the build ships it, read the way the client reads it.
struct ClientSettings {
  std::string head, tail, apiPath, configPath;
};
ClientSettings LoadClientSettings();

struct Reply {
  int status = 0;
  std::string body;
  bool json = false;
  int errcd = -1;
  std::string msg, userid, secret, lbname, code;
  std::int64_t userrank = 0, score = 0, val = 0;
  bool hasLists = false;
  std::vector<std::int64_t> ids, scores;
  std::vector<std::string> names;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Speaks to the server like the game: form fields in order, then "rand", then "ck", and the
// secret of the "diu" player (when this client made that player) in the Authorization header.
class GameClient {
 public:
  GameClient(int port, ClientSettings settings);
  // Over HTTPS ("https://127.0.0.1:PORT"), the peer checked against the CA in `caFile`.
  GameClient(const std::string& origin, ClientSettings settings, const std::string& caFile);
  // A fresh random "rand" each call.
  Reply Call(const std::string& script, const Fields& fields);
  Reply CallWithRand(const std::string& script, const Fields& fields, const std::string& rand);
  // As Call, with exactly this Authorization header ("" sends none).
  Reply CallAuthorized(const std::string& script, const Fields& fields, const std::string& authorization);
  // The body exactly as given (for malformed requests).
  Reply PostBody(const std::string& script, const std::string& body, const std::string& authorization = {});
  Reply PostBodyAt(const std::string& path, const std::string& body, const std::string& authorization = {});
  // The replay upload beside the scripts, with a fresh rand and the player's secret.
  Reply UploadReplay(std::int32_t uid, const std::string& replay);
  // "Bearer <secret>" of a player this client made; "" for others.
  std::string AuthorizationOf(const Fields& fields) const;
  std::string SecretOf(std::int32_t uid) const;
  // Speaks for the players another client made, with their secrets.
  void AdoptPlayersOf(const GameClient& other) { secrets_.insert(other.secrets_.begin(), other.secrets_.end()); }
  // Form-encodes fields as they are, without adding rand or ck.
  static std::string Encode(const Fields& fields);
  std::string CheckValueOf(const Fields& fields) const;
  httplib::Client& http() { return http_; }

  std::int32_t NewUser();
  Reply EnterCourse(std::int32_t uid, int course, std::int64_t s1, std::int64_t s2, std::int64_t s3,
                    std::int64_t courseBest, std::int64_t total);
  std::int64_t TotalRank(std::int32_t uid);

 private:
  ClientSettings settings_;
  httplib::Client http_;
  std::map<std::int32_t, std::string> secrets_;
};

// The configuration files and media folders the build ships, as the binary serves them.
HttpOptions ShippedFolders();

// A GameServer on a free loopback port over the given storage, on a manual clock.
class RunningServer {
 public:
  // Rands go to `replay` when given, else to the storage's table.
  RunningServer(Storage& storage, ApiLimits limits = Generous(), HttpOptions http = {},
                ReplayStore* replay = nullptr);
  ~RunningServer();
  static ApiLimits Generous();

  int port() const { return port_; }
  ManualClock& clock() { return clock_; }
  GameClient Client() const { return GameClient(port_, settings_); }
  const ClientSettings& settings() const { return settings_; }

 private:
  ManualClock clock_;
  ClientSettings settings_;
  std::unique_ptr<ApiService> api_;
  std::unique_ptr<GameServer> server_;
  int port_ = -1;
};

// The real brondel-server binary (tests run from the build folder) on a free loopback port,
// its stderr kept in a file.
class ServerProcess {
 public:
  // `args` follow "--port 0"; `env` are "NAME=value" words added to the environment;
  // `openFiles` above 0 is its limit of open files (soft and hard).
  explicit ServerProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         int openFiles = 0);
  pid_t pid() const { return pid_; }
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }  // 0 when it did not come up
  const std::string& firstLine() const { return firstLine_; }
  // The next line it writes to standard output ("" once it closed that).
  std::string NextLine();
  // SIGTERM, then its exit code (-1 when it did not exit by itself).
  int Stop();
  std::string ErrorOutput() const;

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string firstLine_;
};

// A server over SQLite serving the shipped folders.
class HostedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    db_ = ScratchDatabase::Create(Backend::Sqlite, why);
    server_ = std::make_unique<RunningServer>(db_->storage(), RunningServer::Generous(), ShippedFolders());
    client_ = std::make_unique<GameClient>(server_->port(), server_->settings());
  }
  std::unique_ptr<ScratchDatabase> db_;
  std::unique_ptr<RunningServer> server_;
  std::unique_ptr<GameClient> client_;
};

// A test run once per backend with a fresh database and a server over it.
class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    std::string why;
    db_ = ScratchDatabase::Create(GetParam(), why);
    if (!db_) GTEST_SKIP() << BackendName(GetParam()) << " unavailable: " << why;
    server_ = std::make_unique<RunningServer>(db_->storage(), Limits());
    client_ = std::make_unique<GameClient>(server_->port(), server_->settings());
  }
  // An empty database and a new server, for tables of cases that each need their own board.
  void Fresh() {
    client_.reset();
    server_.reset();
    db_.reset();
    SetUp();
  }
  virtual ApiLimits Limits() const { return RunningServer::Generous(); }
  Storage& storage() { return db_->storage(); }
  GameClient& client() { return *client_; }
  ManualClock& clock() { return server_->clock(); }

  std::unique_ptr<ScratchDatabase> db_;
  std::unique_ptr<RunningServer> server_;
  std::unique_ptr<GameClient> client_;
};

#define BRONDEL_ON_EVERY_BACKEND(Suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(                                                                  \
      Backends, Suite,                                                                       \
      ::testing::Values(::server::test::Backend::Sqlite, ::server::test::Backend::Postgres), \
      [](const auto& info) { return ::server::test::BackendName(info.param); })

}  // namespace server::test
