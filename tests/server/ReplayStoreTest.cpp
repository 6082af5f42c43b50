// Rands kept in a Redis that several servers share: one server's request is a replay for all of
// them and for its own next start, and a Redis that cannot answer never lets a request through.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/platform/Crypto.h"
#include "server/Answer.h"
#include "server/Metrics.h"
#include "server/Options.h"
#include "server/RedisReplayStore.h"
#include "server/StorageFactory.h"
#include "tests/server/RedisServer.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// Counts overlapping matches too, as the search moves on by one character after each hit: "aa" is
// found twice in "aaa", at 0 and at 1.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// There is no "diu" among these fields, so AuthorizationOf finds no secret to send and a fresh
// client can make this call on a server it has never talked to.
const Fields kNewUser = {{"os", "Linux"}, {"dvname", "test"}, {"lang_jp", "0"}};

// What the store says of itself in a scrape.
std::string UpLine(const ReplayStore& store) {
  MetricsText out;
  store.WriteMetrics(out);
  const std::string& text = out.text();
  // The brace is part of the search, so a line that names the metric without labels is passed over
  // and the sample with its value is found.
  const auto at = text.find("brondel_replay_store_up{");
  // Without a closing newline, find gives npos and substr cuts the huge length down to the end of
  // the text.
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// Each test gets a Redis of its own. Stores and servers are locals of the test bodies, so they are
// gone before the clock, the log and the Redis declared here are destroyed.
class RedisReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    redis_ = RedisServer::Start(why);
    // A skip in SetUp keeps the test body from running, so the bodies may use redis_ without a
    // check.
    if (!redis_) GTEST_SKIP() << why;
  }
  // Reads the address at the time of the call, so a test that puts another server in redis_ must
  // do so before it asks for options.
  RedisOptions Options(const std::string& password = {}) const {
    RedisOptions o;
    o.address = *ParseRedisAddress(redis_->address());
    o.password = password;
    return o;
  }
  // The reason is dropped because the SQLite branch of Create never sets it: it throws on failure
  // and does not return null.
  std::unique_ptr<ScratchDatabase> Database() {
    std::string why;
    return ScratchDatabase::Create(Backend::Sqlite, why);
  }
  std::unique_ptr<RedisServer> redis_;
  ManualClock storeClock_;  // the stores' retry waits
  std::ostringstream log_;
};

TEST_F(RedisReplayTest, ServersSharingRedisRefuseEachOthersReplaysAndTheirOwnAfterARestart) {
  // Two servers with databases of their own: only Redis can tell them of each other's rands.
  auto dbA = Database();
  auto dbB = Database();
  RedisReplayStore storeB(Options(), storeClock_, log_);
  RunningServer serverB(dbB->storage(), RunningServer::Generous(), {}, &storeB);
  const std::string rand = engine::RandomUuid();
  {
    // The inner block ends server A and its store. What the second storeA below knows of the rand,
    // it can only have from Redis.
    RedisReplayStore storeA(Options(), storeClock_, log_);
    RunningServer serverA(dbA->storage(), RunningServer::Generous(), {}, &storeA);
    Reply made = serverA.Client().CallWithRand("newuid.php", kNewUser, rand);
    ASSERT_EQ(made.errcd, 0) << made.body;
    EXPECT_FALSE(made.userid.empty());
  }
  Reply replay = serverB.Client().CallWithRand("newuid.php", kNewUser, rand);
  EXPECT_EQ(replay.errcd, kReplayedRand) << replay.body;

  // Server A starts again, over its database reopened.
  auto reopened = OpenStorage(dbA->target());
  RedisReplayStore storeA(Options(), storeClock_, log_);
  RunningServer serverA(*reopened, RunningServer::Generous(), {}, &storeA);
  EXPECT_EQ(serverA.Client().CallWithRand("newuid.php", kNewUser, rand).errcd, kReplayedRand);
  // A fresh rand is accepted, which shows that the refusal above was about the rand and not about
  // the reopened server.
  EXPECT_EQ(serverA.Client().CallWithRand("newuid.php", kNewUser, engine::RandomUuid()).errcd, 0);
  // Not a row per request: the database's own table stays empty.
  EXPECT_EQ(reopened->PruneRands(INT64_MAX), 0);
  EXPECT_EQ(log_.str(), "");
}

TEST_F(RedisReplayTest, ARandLivesInRedisAsLongAsTheWindow) {
  auto db = Database();
  RedisReplayStore store(Options(), storeClock_, log_);
  struct Case {
    std::int64_t windowMs;
    int ttlSeconds;
  };
  // Windows in milliseconds against lifetimes in seconds: 90 * 60 * 1000 ms is 5400 s, and 1500
  // ms, not a whole number of seconds, is set against 2.
  for (const Case& c : {Case{24LL * 3600 * 1000, 86400}, Case{90 * 60 * 1000, 5400}, Case{1500, 2}}) {
    ApiLimits limits = RunningServer::Generous();
    limits.randWindowMs = c.windowMs;
    RunningServer server(db->storage(), limits, {}, &store);
    const std::string rand = engine::RandomUuid();
    ASSERT_EQ(server.Client().CallWithRand("newuid.php", kNewUser, rand).errcd, 0);
    // Redis counts the seconds down from the window; the key is under our own prefix.
    const int ttl = std::stoi(redis_->Ask({"TTL", "brondel:rand:" + rand}));
    EXPECT_LE(ttl, c.ttlSeconds) << c.windowMs;
    // One second of slack covers a tick between the write and the question. Redis answers -1 for a
    // key that never expires and -2 for a missing one, and both fall below the smallest bound
    // here, which is 1.
    EXPECT_GE(ttl, c.ttlSeconds - 1) << c.windowMs;
  }
}

TEST_F(RedisReplayTest, WhileRedisIsDownWritesAreRefusedAndLoggedOnceThenAcceptedWhenItIsBack) {
  auto db = Database();
  RedisReplayStore store(Options(), storeClock_, log_);
  RunningServer server(db->storage(), RunningServer::Generous(), {}, &store);
  GameClient client = server.Client();
  // The client keeps this user's secret, so the renames below must go through the same client to
  // carry it.
  const std::int32_t me = client.NewUser();
  const Fields rename = {{"diu", std::to_string(me)}, {"lbname", "Ace"}};
  ASSERT_EQ(client.Call("updatelbname.php", rename).errcd, 0);
  EXPECT_EQ(UpLine(store), R"(brondel_replay_store_up{store="redis"} 1)");

  redis_->Stop();
  // Several refusals in a row, so that the single "cannot be used" counted below proves one log
  // line per outage and not one per request.
  for (int i = 0; i < 3; ++i) {
    Reply refused = client.Call("updatelbname.php", rename);
    EXPECT_EQ(refused.status, 500) << refused.body;
    EXPECT_EQ(refused.errcd, kServerFailure) << refused.body;
  }
  // Reads remember no rand, so they go on.
  EXPECT_EQ(client.Call("getrank.php", {{"diu", std::to_string(me)}, {"course", "0"}, {"stage", "0"}}).errcd,
            0);
  EXPECT_EQ(Count(log_.str(), "cannot be used"), 1u) << log_.str();
  EXPECT_EQ(UpLine(store), R"(brondel_replay_store_up{store="redis"} 0)");

  ASSERT_TRUE(redis_->Restart());
  // Until the retry wait has passed, the store does not try again.
  EXPECT_EQ(client.Call("updatelbname.php", rename).errcd, kServerFailure);
  // The retry wait runs on this clock and not on real time, so the test moves it by hand and needs
  // no sleep.
  storeClock_.AdvanceMs(1000);
  const std::string rand = engine::RandomUuid();
  // The first call shows that writes pass again, the second that the rand really reached the
  // restarted Redis.
  EXPECT_EQ(client.CallWithRand("updatelbname.php", rename, rand).errcd, 0);
  EXPECT_EQ(client.CallWithRand("updatelbname.php", rename, rand).errcd, kReplayedRand);
  EXPECT_EQ(Count(log_.str(), "is back"), 1u) << log_.str();
  EXPECT_EQ(Count(log_.str(), "cannot be used"), 1u) << log_.str();
  EXPECT_EQ(UpLine(store), R"(brondel_replay_store_up{store="redis"} 1)");
}

TEST_F(RedisReplayTest, ARedisThatRefusesTheLoginRefusesEveryWrite) {
  std::string why;
  // Replaces the server from SetUp with one that wants a password. Options() then gives the
  // address of the new one.
  redis_ = RedisServer::Start(why, {"--requirepass", "open-sesame"});
  if (!redis_) GTEST_SKIP() << why;
  auto db = Database();
  struct Case {
    const char* password;
    int errcd;
    const char* logged;
  };
  for (const Case& c : {Case{"", kServerFailure, "NOAUTH"},
                        Case{"wrong", kServerFailure, "refused the login"}, Case{"open-sesame", 0, ""}}) {
    std::ostringstream log;
    RedisReplayStore store(Options(c.password), storeClock_, log);
    RunningServer server(db->storage(), RunningServer::Generous(), {}, &store);
    Reply r = server.Client().Call("newuid.php", kNewUser);
    EXPECT_EQ(r.errcd, c.errcd) << c.password << " " << r.body;
    // An empty `logged` is found at position 0 of any text, so the accepted login makes no demand
    // on the log here.
    EXPECT_NE(log.str().find(c.logged), std::string::npos) << c.password << " " << log.str();
    // An empty password would be found in every log, so only the cases that have one are searched
    // for it.
    if (*c.password) {
      EXPECT_EQ(log.str().find(c.password), std::string::npos) << log.str();
    }
  }
}

// The binary as an operator runs it: --redis names the store, the password comes from the
// environment and shows up in no log.
TEST_F(RedisReplayTest, TheServerBinaryTakesRandsInTheRedisItIsGiven) {
  std::string why;
  redis_ = RedisServer::Start(why, {"--requirepass", "open-sesame"});
  if (!redis_) GTEST_SKIP() << why;
  auto db = Database();
  ServerProcess binary({"--db", db->target(), "--redis", redis_->address()},
                       {"BRONDEL_REDIS_PASSWORD=open-sesame"});
  // A port above 0 means the binary has printed its listening line, so the client can connect at
  // once.
  ASSERT_GT(binary.port(), 0) << binary.firstLine() << binary.ErrorOutput();
  GameClient client(binary.port(), LoadClientSettings());
  const std::string rand = engine::RandomUuid();
  EXPECT_EQ(client.CallWithRand("newuid.php", kNewUser, rand).errcd, 0);
  EXPECT_EQ(redis_->Ask({"EXISTS", "brondel:rand:" + rand}), "1");
  EXPECT_EQ(client.CallWithRand("newuid.php", kNewUser, rand).errcd, kReplayedRand);
  // Stopped before its log is read, so that the error output is complete when it is searched.
  EXPECT_EQ(binary.Stop(), 0);
  EXPECT_NE(binary.ErrorOutput().find("rands are kept in Redis at"), std::string::npos)
      << binary.ErrorOutput();
  EXPECT_EQ(binary.ErrorOutput().find("open-sesame"), std::string::npos);
}

TEST(RedisAddressTest, HostAndPort) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  };
  // An IPv6 address needs brackets, since its own colons would hide where the port starts:
  // "[::1]:6380" is taken, "::1:6379" is not. Ports end at 65535 and 0 is refused.
  for (const Case& c :
       {Case{"127.0.0.1:6379", "127.0.0.1", 6379}, Case{"redis.internal:7000", "redis.internal", 7000},
        Case{"[::1]:6380", "::1", 6380}, Case{"localhost", nullptr, 0}, Case{"localhost:", nullptr, 0},
        Case{":6379", nullptr, 0}, Case{"host:0", nullptr, 0}, Case{"host:65536", nullptr, 0},
        Case{"host:63x", nullptr, 0}, Case{"::1:6379", nullptr, 0}, Case{"[::1]6379", nullptr, 0}}) {
    auto a = ParseRedisAddress(c.text);
    // A mismatch ends the test here, so past the next line both the parsed address and c.host are
    // there to compare.
    ASSERT_EQ(a.has_value(), c.host != nullptr) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->port, c.port) << c.text;
  }
  std::string error;
  EXPECT_EQ(ParseServerOptions({"--redis", "10.0.0.5:6379"}, error)->redis, "10.0.0.5:6379");
  EXPECT_EQ(ParseServerOptions({}, error)->redis, "");
  // An address without a port already fails while the options are parsed, and the message names
  // the expected form.
  EXPECT_FALSE(ParseServerOptions({"--redis", "10.0.0.5"}, error));
  EXPECT_NE(error.find("HOST:PORT"), std::string::npos) << error;
  EXPECT_NE(ServerHelpText().find("--redis HOST:PORT"), std::string::npos);
}

}  // namespace
}  // namespace server::test
