// The production layout on loopback: nginx with the shipped site file and a certificate from the
// test's own CA, three brondel-server processes on one PostgreSQL and one Redis, and players
// (two headless games and a steady load) reaching them only through nginx over HTTPS. Servers,
// Redis and PostgreSQL go down and come back while the load goes on.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/platform/Crypto.h"
#include "server/Options.h"
#include "tests/common/GameRun.h"
#include "tests/common/NginxServer.h"
#include "tests/common/ProductionSite.h"
#include "tests/common/TestCa.h"
#include "tests/server/PgCluster.h"
#include "tests/server/RedisServer.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// On loopback every client and nginx would all be 127.0.0.1: nginx reaches the servers from an
// address of its own, so that the servers' logs can tell the players from the proxy.
constexpr const char* kNginxAddress = "127.0.0.3";
constexpr const char* kLoadAddress = "127.0.0.2";  // the steady load's; the games' is 127.0.0.1

template <class F>
bool Eventually(F&& condition, int seconds = 60) {
  // Waiting for a service to come back by polling, not asserting how long it took.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    dir_ = fs::temp_directory_path() / ("brondel-cluster-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(ca_.Create(dir_.string(), why)) << why;
    ASSERT_TRUE(ca_.Issue("host", {"127.0.0.1", "localhost"}, -60, 86400, cert_, why)) << why;
    pg_ = PgCluster::Start(why);
    ASSERT_TRUE(pg_) << why;
    redis_ = RedisServer::Start(why);
    ASSERT_TRUE(redis_) << why;
    for (int i = 0; i < 3; ++i) {
      StartServer(i, 0);  // the first makes the tables before the others come
      ASSERT_GT(servers_[i]->port(), 0) << servers_[i]->ErrorOutput();
      ports_.push_back(servers_[i]->port());
    }
    const fs::path snippet = dir_ / "brondel-proxy.conf";
    std::ofstream(snippet) << ReadFile(fs::path(BRONDEL_SOURCE_DIR) / "packaging/nginx/brondel-proxy.conf")
                           << "proxy_bind " << kNginxAddress << ";\n";
    nginx_ = NginxServer::Start(
        ProductionSiteFile(BRONDEL_SOURCE_DIR, ports_, cert_, DefaultServerOptions().staticDir, snippet.string()), 2,
        why);
    ASSERT_TRUE(nginx_) << why;
    origin_ = "https://127.0.0.1:" + std::to_string(nginx_->port(0));
  }
  void TearDown() override {
    servers_.clear();
    nginx_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void StartServer(int i, int port) {
    std::vector<std::string> args = {"--db",           pg_->conninfo(),
                                     "--redis",        redis_->address(),
                                     "--trusted-proxy", kNginxAddress,
                                     "--public-url",   "https://127.0.0.1",
                                     "--access-log",   AccessLogOf(i).string()};
    if (port > 0) args.insert(args.end(), {"--port", std::to_string(port)});
    servers_.resize(3);
    servers_[i].reset();
    servers_[i] = std::make_unique<ServerProcess>(args);
  }
  GameClient ThroughNginx() { return GameClient(origin_, LoadClientSettings(), ca_.certFile()); }
  fs::path AccessLogOf(int i) const { return dir_ / ("server" + std::to_string(i) + ".access.log"); }
  GameClient Direct(int i) { return GameClient(ports_[i], LoadClientSettings()); }

  fs::path dir_;
  TestCa ca_;
  TestCa::Issued cert_;
  std::unique_ptr<PgCluster> pg_;
  std::unique_ptr<RedisServer> redis_;
  std::vector<std::unique_ptr<ServerProcess>> servers_;
  std::vector<int> ports_;
  std::unique_ptr<NginxServer> nginx_;
  std::string origin_;
};

// Score posts and rank reads from a few players, as fast as answers come, through nginx. What
// was answered as stored is remembered per player.
class SteadyLoad {
 public:
  SteadyLoad(GameClient client, int players) : client_(std::move(client)) {
    for (int i = 0; i < players; ++i) best_[client_.NewUser()] = 0;
    thread_ = std::thread([this] { Run(); });
  }
  ~SteadyLoad() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::map<std::int32_t, std::int64_t> answered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return best_;
  }
  const GameClient& client() const { return client_; }
  int writes() const { return writes_; }

 private:
  void Run() {
    std::int64_t k = 1;
    while (!stop_) {
      for (auto& [uid, best] : best_) {
        ++k;
        Reply w = client_.EnterCourse(uid, 1, k, k, k, 3 * k, 3 * k);
        if (w.errcd == 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          best = 3 * k;
          ++writes_;
        }
        client_.Call("getrank.php", {{"diu", std::to_string(uid)}, {"course", "0"}, {"stage", "0"}});
      }
    }
  }
  GameClient client_;
  std::map<std::int32_t, std::int64_t> best_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::atomic<int> writes_{0};
  std::thread thread_;
};

Reply Page(GameClient& client, std::int32_t uid) {
  return client.Call("getranklist.php",
                     {{"diu", std::to_string(uid)}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
}

TEST_F(Cluster, PlayersThroughNginxLoseNoAnsweredWriteWhilePartsGoDownAndComeBack) {
  // Two headless games play course 1 through nginx over HTTPS, trusting the test's CA.
  const char* assets = std::getenv("BRONDEL_ASSET_DIR");
  nlohmann::json settings =
      nlohmann::json::parse(ReadFile(std::string(assets ? assets : "assets") + "/settings.json"));
  settings["DefaultAppSVURL"] = origin_ + "/ap/brondel/api/";
  settings["URLBase"] = origin_ + "/ap/adorder/";
  settings["ExtraCAFile"] = ca_.certFile();
  settings["AdsSimulationFile"] =
      fs::absolute(std::string(assets ? assets : "assets") + "/ads_simulation.json").string();
  std::ofstream(dir_ / "settings.json") << settings.dump(2);
  std::vector<GameRun> games(2);
  {
    std::vector<std::thread> players;
    for (int g = 0; g < 2; ++g) {
      players.emplace_back([&, g] {
        const fs::path run = dir_ / ("game" + std::to_string(g));
        fs::create_directories(run);
        games[g] =
            RunGameBinary("--headless --start course:1 --bot --seconds 45 --data-dir " +
                              (run / "data").string() + " --settings " + (dir_ / "settings.json").string() +
                              " --dump-state " + (run / "dump.json").string(),
                          run / "output.txt");
      });
    }
    for (auto& t : players) t.join();
  }
  for (int g = 0; g < 2; ++g) {
    ASSERT_EQ(games[g].exitCode, 0) << games[g].output;
    const auto dump =
        nlohmann::json::parse(ReadFile(dir_ / ("game" + std::to_string(g)) / "dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << games[g].output;
    const std::string uid = dump["game"].value("userId", std::string());
    if (uid.empty()) {
      for (const auto& f : fs::recursive_directory_iterator(dir_ / ("game" + std::to_string(g))))
        if (f.path().extension() == ".log") ADD_FAILURE() << f.path() << ":\n" << ReadFile(f.path());
    }
    ASSERT_FALSE(uid.empty()) << "game " << g << " got no player id through nginx: " << games[g].output
                              << "\nnginx: " << nginx_->ErrorLog() << ReadFile(nginx_->dir() + "/access.log");
    EXPECT_GT(std::stoi(uid), 0);
    // What the game scored on course 1 is on that board's top 100, read through nginx (a top
    // page belongs to no player: user id 0).
    const std::int64_t best = dump["game"]["fields"]["dicCourseBestScore"].value("1", std::int64_t{-1});
    EXPECT_GT(best, 0) << "game " << g << " scored nothing: " << games[g].output;
    const Reply page = ThroughNginx().Call(
        "getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "1"}, {"stage", "0"}});
    ASSERT_EQ(page.errcd, 0) << page.body;
    const auto at = std::find(page.ids.begin(), page.ids.end(), std::stoi(uid));
    ASSERT_NE(at, page.ids.end()) << "game " << g << "'s score is not on the board: " << page.body;
    EXPECT_EQ(page.scores[at - page.ids.begin()], best) << page.body;
  }
  GameClient loadClient = ThroughNginx();
  loadClient.http().set_interface(kLoadAddress);
  SteadyLoad load(std::move(loadClient), 4);
  auto progress = [&](int more) {
    const int target = load.writes() + more;
    return Eventually([&] { return load.writes() >= target; });
  };
  ASSERT_TRUE(progress(20));

  // A server killed outright and started again on its port: nginx sends the load elsewhere meanwhile.
  kill(servers_[1]->pid(), SIGKILL);
  ASSERT_TRUE(progress(20));
  StartServer(1, ports_[1]);
  ASSERT_EQ(servers_[1]->port(), ports_[1]) << servers_[1]->ErrorOutput();
  ASSERT_TRUE(progress(20));

  // Redis down: writes are refused, reads go on; back up, writes work again by themselves.
  redis_->Stop();
  const std::int32_t probe = load.answered().begin()->first;
  GameClient probing = ThroughNginx();
  probing.AdoptPlayersOf(load.client());
  EXPECT_NE(probing.EnterCourse(probe, 1, 1, 1, 1, 3, 3).errcd, 0);
  EXPECT_EQ(
      probing.Call("getrank.php", {{"diu", std::to_string(probe)}, {"course", "0"}, {"stage", "0"}}).errcd,
      0);
  ASSERT_TRUE(redis_->Restart());
  ASSERT_TRUE(progress(20));

  // PostgreSQL stopped at once and started again: the servers reconnect by themselves.
  ASSERT_TRUE(pg_->Restart());
  ASSERT_TRUE(progress(20));
  load.Stop();

  // Every answered write is there, and every instance answers the same ranks and pages.
  const auto answered = load.answered();
  std::vector<GameClient> direct;
  for (int i = 0; i < 3; ++i) {
    direct.push_back(Direct(i));
    direct.back().AdoptPlayersOf(load.client());
  }
  // Each instance answers again by itself once its database sessions are back.
  const std::int32_t asker = answered.begin()->first;
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Eventually([&] { return Page(direct[i], asker).errcd == 0; })) << "server " << i;
  std::vector<Reply> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(Page(direct[i], asker));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(pages[i].errcd, 0) << pages[i].body;
    EXPECT_EQ(pages[i].ids, pages[0].ids) << "server " << i;
    EXPECT_EQ(pages[i].scores, pages[0].scores) << "server " << i;
  }
  for (const auto& [uid, best] : answered) {
    const auto at = std::find(pages[0].ids.begin(), pages[0].ids.end(), uid);
    ASSERT_NE(at, pages[0].ids.end()) << "player " << uid << " lost: " << pages[0].body;
    EXPECT_GE(pages[0].scores[at - pages[0].ids.begin()], best) << "player " << uid;
    std::int64_t rank = -1;
    for (int i = 0; i < 3; ++i) {
      Reply r =
          direct[i].Call("getrank.php", {{"diu", std::to_string(uid)}, {"course", "0"}, {"stage", "0"}});
      ASSERT_EQ(r.errcd, 0) << r.body;
      if (i == 0) rank = r.userrank;
      EXPECT_EQ(r.userrank, rank) << "player " << uid << " on server " << i;
    }
  }

  // A rand taken through one instance is refused through another.
  const std::string rand = engine::RandomUuid();
  const std::int32_t fresh = direct[0].NewUser();
  direct[2].AdoptPlayersOf(direct[0]);
  const Fields entry = {{"diu", std::to_string(fresh)},
                        {"scores1", "1"},
                        {"scores2", "1"},
                        {"scores3", "1"},
                        {"scorec", "3"},
                        {"scoret", "3"},
                        {"course", "1"}};
  EXPECT_EQ(direct[0].CallWithRand("entryrank.php", entry, rand).errcd, 0);
  EXPECT_NE(direct[2].CallWithRand("entryrank.php", entry, rand).errcd, 0);

  // The servers' access logs name the players (the games, the load), never nginx.
  servers_.clear();  // every line is out
  std::map<std::string, int> apiLinesFrom;
  const std::regex line(R"(^\S+ (\S+) \S+ /ap/brondel/api/)");
  for (int i = 0; i < 3; ++i) {
    std::istringstream log(ReadFile(AccessLogOf(i)));
    for (std::string text; std::getline(log, text);)
      if (std::smatch m; std::regex_search(text, m, line)) ++apiLinesFrom[m[1]];
  }
  EXPECT_EQ(apiLinesFrom.count(kNginxAddress), 0u) << "nginx's address in a server's access log";
  EXPECT_GT(apiLinesFrom["127.0.0.1"], 0) << "the games' requests";
  EXPECT_GE(apiLinesFrom[kLoadAddress], load.writes()) << "the load's requests";
}

}  // namespace
}  // namespace server::test
