// The client's address behind proxies: whose forwarding headers count, and which hop is the
// client's; and the limits metering that address through the real server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "server/AccessLog.h"
#include "server/ClientAddress.h"
#include "server/HttpMessage.h"
#include "server/StorageFactory.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// Both the address table and the server tests get their trusted set here. A range that Add refuses
// fails the running test with Add's own message, since the streamed error is read after the call.
TrustedProxies Trusting(std::initializer_list<const char*> ranges) {
  TrustedProxies proxies;
  std::string error;
  for (const char* r : ranges) EXPECT_TRUE(proxies.Add(r, error)) << error;
  return proxies;
}

TEST(ClientAddress, TheRightmostHopThatIsNoTrustedProxyIsTheClient) {
  const TrustedProxies proxies = Trusting({"10.0.0.0/8", "192.168.7.1", "fd00::/8"});
  struct Case {
    const char* what;
    std::string peer;
    // A list of pairs and not a map, because one row sends the same header twice and the order of
    // the lines carries the order of the hops.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string client;
  };
  const Case cases[] = {
      {"no header", "10.0.0.5", {}, "10.0.0.5"},
      {"forged by an untrusted peer", "203.0.113.9", {{"x-forwarded-for", "198.51.100.1"}}, "203.0.113.9"},
      {"forged Forwarded from an untrusted peer", "203.0.113.9", {{"forwarded", "for=198.51.100.1"}},
       "203.0.113.9"},
      {"one trusted proxy", "10.0.0.5", {{"x-forwarded-for", "198.51.100.1"}}, "198.51.100.1"},
      {"the client's own forgery stays left of what the proxy saw", "10.0.0.5",
       {{"x-forwarded-for", "1.2.3.4, 198.51.100.1"}}, "198.51.100.1"},
      {"a chain through two trusted proxies", "10.0.0.5",
       {{"x-forwarded-for", "6.6.6.6, 198.51.100.1, 192.168.7.1"}}, "198.51.100.1"},
      {"the chain over several header lines", "10.0.0.5",
       {{"x-forwarded-for", "6.6.6.6, 198.51.100.1"}, {"x-forwarded-for", "10.1.1.1"}}, "198.51.100.1"},
      {"every hop trusted: the leftmost", "10.0.0.5", {{"x-forwarded-for", "10.9.9.9, 10.1.1.1"}}, "10.9.9.9"},
      {"garbage next to the proxy: the proxy", "10.0.0.5", {{"x-forwarded-for", "1.2.3.4, not-an-address"}},
       "10.0.0.5"},
      {"garbage behind a trusted hop: that hop", "10.0.0.5", {{"x-forwarded-for", "junk, 10.1.1.1"}},
       "10.1.1.1"},
      {"IPv6 written canonically", "10.0.0.5", {{"x-forwarded-for", "2001:DB8:0:0::7"}}, "2001:db8::7"},
      {"a trusted IPv6 proxy", "fd00::1", {{"x-forwarded-for", "198.51.100.1"}}, "198.51.100.1"},
      {"an IPv4-mapped peer", "::ffff:10.0.0.5", {{"x-forwarded-for", "198.51.100.1"}}, "198.51.100.1"},
      {"Forwarded with ports, quotes and a trusted hop", "10.0.0.5",
       {{"forwarded", "for=6.6.6.6, for=\"[2001:db8::17]:4711\";proto=https, For=10.1.1.1:80"}}, "2001:db8::17"},
      {"Forwarded naming no address", "10.0.0.5", {{"forwarded", "for=unknown"}}, "10.0.0.5"},
      {"X-Forwarded-For before Forwarded", "10.0.0.5",
       {{"forwarded", "for=198.51.100.2"}, {"x-forwarded-for", "198.51.100.1"}}, "198.51.100.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest head;
    head.headers = c.headers;
    EXPECT_EQ(proxies.ClientOf(c.peer, head), c.client);
  }
  HttpRequest forged;
  forged.headers = {{"x-forwarded-for", "198.51.100.1"}};
  EXPECT_EQ(TrustedProxies().ClientOf("10.0.0.5", forged), "10.0.0.5");  // trusting nobody
}

TEST(ClientAddress, RangesAreCheckedAndMasked) {
  TrustedProxies proxies;
  std::string error;
  // The prefix must be a whole number within the address width, 32 bits or 128, with nothing after
  // it; host names and shortened addresses are refused as well.
  for (const char* bad : {"", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/-1", "10.0.0.0/8x", "fd00::/129", "host.lan",
                          "10.0.0/8"}) {
    EXPECT_FALSE(proxies.Add(bad, error)) << bad;
    EXPECT_NE(error.find("--trusted-proxy"), std::string::npos);
  }
  ASSERT_TRUE(proxies.Add("10.1.2.3/8", error));  // the host bits do not count
  EXPECT_TRUE(proxies.Contains("10.200.0.1"));
  EXPECT_FALSE(proxies.Contains("11.0.0.1"));
  EXPECT_FALSE(proxies.Contains("::ffff:11.0.0.1"));
  EXPECT_TRUE(proxies.Contains("::ffff:10.0.0.1"));
  EXPECT_FALSE(proxies.Contains("::a00:1"));  // an IPv6 address, not the IPv4 one
}

// The real server with a small address bucket, on a manual clock (nothing refills): what it
// meters is the address the limits see.
class ProxiedServer : public ::testing::Test {
 protected:
  int Status(RunningServer& server, const std::string& forwardedFor) {
    httplib::Client http("127.0.0.1", server.port());
    httplib::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    auto r = http.Post("/ap/brondel/api/getrank.php", headers, "diu=1", "application/x-www-form-urlencoded");
    return r ? r->status : -1;
  }
  std::unique_ptr<RunningServer> Start(std::initializer_list<const char*> trusted) {
    std::string why;
    db_ = ScratchDatabase::Create(Backend::Sqlite, why);
    EXPECT_TRUE(db_) << why;
    ApiLimits limits = RunningServer::Generous();
    // Three requests per address pass and the fourth gets 429, as the refill of 0.001 a second
    // does not come while the clock stands.
    limits.perAddress = {0.001, 3};
    HttpOptions http;
    http.trustedProxies = Trusting(trusted);
    logFile_ = db_->target() + ".access.log";
    std::string error;
    EXPECT_TRUE(log_.Open(logFile_, error)) << error;
    // The options carry a pointer to the fixture's log, so the server must go first. The tests
    // hold it in a local, which is destroyed before the fixture's members.
    http.accessLog = &log_;
    return std::make_unique<RunningServer>(db_->storage(), limits, http);
  }
  std::string AccessLogText() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::unique_ptr<ScratchDatabase> db_;
  AccessLog log_;
  std::string logFile_;
};

TEST_F(ProxiedServer, BehindATrustedProxyEachClientHasItsOwnBucket) {
  auto server = Start({"127.0.0.1"});
  // Six requests are twice the burst of 3, so one bucket shared under the proxy's address would
  // refuse the fourth.
  for (int client = 1; client <= 6; ++client) {
    EXPECT_NE(Status(*server, "198.51.100." + std::to_string(client)), 429) << client;
  }
  for (int i = 0; i < 3; ++i) EXPECT_NE(Status(*server, "198.51.100.9"), 429);
  EXPECT_EQ(Status(*server, "198.51.100.9"), 429);  // that client's own bucket is empty
  EXPECT_NE(Status(*server, "198.51.100.10"), 429);
  // The server is destroyed before its log is read, so nothing is still writing to the file.
  server.reset();
  const std::string log = AccessLogText();
  EXPECT_NE(log.find(" 198.51.100.9 "), std::string::npos) << log;
  EXPECT_EQ(log.find(" 127.0.0.1 "), std::string::npos) << log;  // never the proxy's
}

TEST_F(ProxiedServer, AForgedHeaderFromAnUntrustedPeerChangesNothing) {
  auto server = Start({"10.0.0.0/8"});
  for (int i = 0; i < 3; ++i) EXPECT_NE(Status(*server, "198.51.100." + std::to_string(i)), 429);
  EXPECT_EQ(Status(*server, "198.51.100.50"), 429);  // all of them were this peer
  EXPECT_EQ(Status(*server, ""), 429);
  server.reset();
  const std::string log = AccessLogText();
  EXPECT_EQ(log.find("198.51.100."), std::string::npos) << log;
}

}  // namespace
}  // namespace server::test
