// A TCP load balancer's PROXY header: what the reader takes of it, and what the real server
// does with the client it names (its limits, its share of connections, its access log).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/AccessLog.h"
#include "server/Options.h"
#include "server/ProxyProtocol.h"
#include "tests/server/LoopbackSocket.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

// The length is given because the fifth byte is NUL: built from the pointer alone, the string
// would end after four bytes.
const std::string kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// A version 2 header: version and command, family and transport, then the address block.
std::string Binary(int command, int family, const std::string& block) {
  std::string h = kSignature;
  // The high half of the byte is the version, the low half the command: command 1 gives 0x21,
  // command 0 gives 0x20.
  h += static_cast<char>(0x20 | command);
  // The high half is the address family and the low half the transport: 0x11 is IPv4 over a
  // stream, 0x21 IPv6 over a stream, 0x12 IPv4 datagrams.
  h += static_cast<char>(family);
  // The block's length goes high byte first: the 12 bytes of kV4Block become 0 and 12.
  h += static_cast<char>(block.size() >> 8);
  h += static_cast<char>(block.size() & 0xff);
  return h + block;
}

// Takes ints because a value such as 0xc8 in braces would be a narrowing error where char is
// signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// 203.0.113.7:51234 to 10.0.0.5:443, and the same in IPv6 (2001:db8::7 to 2001:db8::1).
const std::string kV4Block = Bytes({203, 0, 113, 7, 10, 0, 0, 5, 0xc8, 0x22, 0x01, 0xbb});
// Two addresses of 16 bytes and two ports of 2 make 36 bytes. Ports are high byte first: 0xc8 0x22
// is 200 * 256 + 34 = 51234.
const std::string kV6Block = Bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7,
                                    0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                    0xc8, 0x22, 0x01, 0xbb});

// Each header is read twice over: whole with a request behind it, then cut short at each length,
// as it could arrive from a slow network.
TEST(ProxyHeader, EachVersionIsReadStrictlyAndWhatFollowsIsLeftAlone) {
  using P = ProxyHeader::Progress;
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* what;
    std::string header;
    P progress;
    std::string client;  // when read
  };
  // One byte of type, two of length (3) and three of value: the block grows from 12 to 18 bytes,
  // and the header's length must cover them.
  const std::string tlv = Bytes({0x04, 0x00, 0x03, 'a', 'b', 'c'});  // an extension, skipped
  // An empty client with Read means the header is valid but names nobody. The longest version 1
  // line here is 11 + 39 + 1 + 39 + 12 + 2 = 104 bytes, while the one without an end runs 114
  // bytes before the request's first line break. In "addresses longer than the block" the family
  // calls for 36 bytes and the block has 12. Client addresses come out in one spelling, DB8 as db8
  // and a mapped IPv4 as plain IPv4.
  const std::vector<Case> cases = {
      {"v1 TCP4", "PROXY TCP4 203.0.113.7 10.0.0.5 51234 443\r\n", P::Read, "203.0.113.7"},
      {"v1 TCP6", "PROXY TCP6 2001:DB8::7 2001:db8::1 51234 443\r\n", P::Read, "2001:db8::7"},
      {"v1 TCP6 of a mapped IPv4", "PROXY TCP6 ::ffff:203.0.113.7 ::1 1 2\r\n", P::Read, "203.0.113.7"},
      {"v1 UNKNOWN: the peer stays", "PROXY UNKNOWN whatever follows\r\n", P::Read, ""},
      {"v1 at the longest", "PROXY TCP6 " + std::string("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff") + " " +
                                "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535\r\n",
       P::Read, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
      {"v1 family and address disagree", "PROXY TCP4 2001:db8::7 10.0.0.5 1 2\r\n", P::Refused, ""},
      {"v1 bad destination", "PROXY TCP4 203.0.113.7 10.0.0 1 2\r\n", P::Refused, ""},
      {"v1 port too large", "PROXY TCP4 203.0.113.7 10.0.0.5 65536 443\r\n", P::Refused, ""},
      {"v1 signed port", "PROXY TCP4 203.0.113.7 10.0.0.5 +1 443\r\n", P::Refused, ""},
      {"v1 double space", "PROXY TCP4  203.0.113.7 10.0.0.5 1 2\r\n", P::Refused, ""},
      {"v1 a word short", "PROXY TCP4 203.0.113.7 10.0.0.5 1\r\n", P::Refused, ""},
      {"v1 unknown protocol", "PROXY UDP4 203.0.113.7 10.0.0.5 1 2\r\n", P::Refused, ""},
      {"v1 bare line feed", "PROXY TCP4 203.0.113.7 10.0.0.5 1 2\n\r\n", P::Refused, ""},
      {"v1 NUL inside", std::string("PROXY TCP4 203.0.113.7") + '\0' + " 10.0.0.5 1 2\r\n", P::Refused, ""},
      {"v1 without an end", "PROXY UNKNOWN " + std::string(100, 'a'), P::Refused, ""},
      {"lower case", "proxy TCP4 203.0.113.7 10.0.0.5 1 2\r\n", P::Refused, ""},
      {"plain HTTP", request, P::Refused, ""},
      {"v2 TCP4", Binary(1, 0x11, kV4Block), P::Read, "203.0.113.7"},
      {"v2 TCP6", Binary(1, 0x21, kV6Block), P::Read, "2001:db8::7"},
      {"v2 with an extension", Binary(1, 0x11, kV4Block + tlv), P::Read, "203.0.113.7"},
      {"v2 LOCAL: the balancer's own check", Binary(0, 0x00, ""), P::Read, ""},
      {"v2 LOCAL with addresses", Binary(0, 0x11, kV4Block), P::Read, ""},
      {"v2 unspecified family", Binary(1, 0x00, ""), P::Read, ""},
      {"v2 UNIX socket", Binary(1, 0x31, std::string(216, '\0')), P::Read, ""},
      {"v2 addresses longer than the block", Binary(1, 0x21, kV4Block), P::Refused, ""},
      {"v2 datagrams", Binary(1, 0x12, kV4Block), P::Refused, ""},
      {"v2 unknown family", Binary(1, 0x41, kV4Block), P::Refused, ""},
      {"v2 unknown command", Binary(2, 0x11, kV4Block), P::Refused, ""},
      {"v2 version 1 byte", kSignature + Bytes({0x11, 0x11, 0, 12}) + kV4Block, P::Refused, ""},
      {"v2 above the cap", Binary(1, 0x11, kV4Block + std::string(kMaxProxyHeaderBytes, '\0')), P::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProxyHeader whole = ReadProxyHeader(c.header + request);
    ASSERT_EQ(whole.progress, c.progress) << whole.reason;
    if (c.progress == P::Read) {
      // The length must stop exactly at the header's end, since the bytes after it are the start
      // of the HTTP request.
      EXPECT_EQ(whole.length, c.header.size());
      EXPECT_EQ(whole.client, c.client);
    } else {
      EXPECT_STRNE(whole.reason, "");
    }
    // Every piece short of the end asks for more, unless it is already plainly wrong.
    for (std::size_t n = 0; n < c.header.size() && n < kMaxProxyHeaderBytes; ++n) {
      const ProxyHeader part = ReadProxyHeader(std::string_view(c.header).substr(0, n));
      // A valid header must ask for more at each shorter length: Refused here would drop a client
      // whose header arrives in pieces.
      if (c.progress == P::Read) EXPECT_EQ(part.progress, P::More) << n;
      // A wrong header may be refused at its first wrong byte or later, so no exact point is
      // demanded.
      if (part.progress == P::Refused) break;
    }
  }
}

// The real server trusting 127.0.0.1 as a load balancer that speaks the PROXY protocol, with a
// small share of connections per address and an access log.
class ProxyProtocolServer : public ::testing::Test {
 protected:
  // The log is opened before the server starts because the options carry a plain pointer to it.
  void SetUp() override {
    std::string why, error;
    db_ = ScratchDatabase::Create(Backend::Sqlite, why);
    ASSERT_TRUE(db_) << why;
    HttpOptions http = ShippedFolders();
    ASSERT_TRUE(http.trustedProxies.Add("127.0.0.1", error)) << error;
    http.trustedProxies.ExpectProxyHeader(true);
    http.maxConnectionsPerAddress = 2;
    logFile_ = db_->target() + ".access.log";
    ASSERT_TRUE(log_.Open(logFile_, error)) << error;
    http.accessLog = &log_;
    server_ = std::make_unique<RunningServer>(db_->storage(), RunningServer::Generous(), http);
  }
  // A connection (from 127.0.0.1, or `from`) that sends `bytes`.
  int Connect(const std::string& bytes, const char* from = nullptr) {
    const int fd = ConnectLoopback(server_->port(), from);
    EXPECT_GE(fd, 0);
    // MSG_NOSIGNAL turns a connection the server has already closed into a failed send instead of
    // a SIGPIPE that would end the test program. Empty bytes leave the connection open and silent.
    if (!bytes.empty()) EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    // The fixture keeps the socket open until the end of the test, so an answered connection still
    // counts towards its client's share.
    fds_.push_back(fd);
    return fd;
  }
  // The status of the answer on `fd`, -1 for none.
  static int Status(int fd) {
    std::string got;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    // Reads up to the blank line after the headers and waits at most five seconds for each piece;
    // the body is of no interest.
    while (got.find("\r\n\r\n") == std::string::npos && poll(&p, 1, 5000) > 0) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 " is 9 characters, so the three digits of the status stand at 9 to 11 and 12
    // characters are enough.
    return got.rfind("HTTP/1.1 ", 0) == 0 && got.size() >= 12 ? std::stoi(got.substr(9, 3)) : -1;
  }
  // Ends the server, so it has to be a test's last step: no Connect can follow it.
  std::string AccessLogText() {
    for (int fd : fds_) close(fd);
    // Emptied so that TearDown does not close the same numbers again, which could by then belong
    // to other files.
    fds_.clear();
    server_.reset();  // every line is out
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void TearDown() override {
    for (int fd : fds_) close(fd);
  }

  const std::string get_ = "GET /ap/adorder/1301.txt HTTP/1.1\r\nHost: x\r\n\r\n";
  std::unique_ptr<ScratchDatabase> db_;
  AccessLog log_;
  std::string logFile_;
  // Declared after the database and the log, so it is destroyed before them; the server uses both
  // while it runs.
  std::unique_ptr<RunningServer> server_;
  std::vector<int> fds_;
};

TEST_F(ProxyProtocolServer, TheClientTheBalancerNamesIsWhomTheServerCountsAndLogs) {
  // Clients named by either version; the balancer's address is never theirs.
  EXPECT_EQ(Status(Connect("PROXY TCP4 203.0.113.7 10.0.0.5 51234 443\r\n" + get_)), 200);
  const int v2 = Connect(Binary(1, 0x21, kV6Block));  // the request comes later, in a packet of its own
  EXPECT_EQ(send(v2, get_.data(), get_.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get_.size()));
  EXPECT_EQ(Status(v2), 200);
  // Its own health check names nobody: that one is the balancer's.
  EXPECT_EQ(Status(Connect(Binary(0, 0x00, "") + get_)), 200);
  // Many connections at once through the one balancer: each client has its own share of two,
  // and the balancer's address, whose share that would be, holds none.
  std::vector<int> opened;
  for (int client = 1; client <= 4; ++client) opened.push_back(Connect(""));
  for (int client = 1; client <= 4; ++client) {
    const std::string header = "PROXY TCP4 198.51.100." + std::to_string(client) + " 10.0.0.5 1000 443\r\n" + get_;
    const int fd = opened[static_cast<std::size_t>(client - 1)];
    EXPECT_EQ(send(fd, header.data(), header.size(), MSG_NOSIGNAL), static_cast<ssize_t>(header.size()));
  }
  for (int fd : opened) EXPECT_EQ(Status(fd), 200);
  const std::string same = "PROXY TCP4 198.51.100.9 10.0.0.5 1000 443\r\n";
  // Both connections stay open in fds_, which fills this client's share of two and makes the next
  // one the third.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Status(Connect(same + get_)), 200) << i;
  EXPECT_EQ(Status(Connect(same + get_)), 503) << "a third connection of one client";

  const std::string log = AccessLogText();
  for (const char* client : {" 203.0.113.7 ", " 2001:db8::7 ", " 198.51.100.4 ", " 198.51.100.9 "})
    EXPECT_NE(log.find(client), std::string::npos) << client << "\n" << log;
  EXPECT_NE(log.find(" 127.0.0.1 GET"), std::string::npos) << "the health check\n" << log;
}

TEST_F(ProxyProtocolServer, OnlyTheBalancerMaySendTheHeaderAndItMustSendIt) {
  struct Case {
    const char* what;
    const char* from;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"the balancer without a header", nullptr, get_, 400},
      {"the balancer with a broken header", nullptr, "PROXY TCP4 203.0.113.7 nowhere 1 2\r\n" + get_, 400},
      {"a header from another peer", "127.0.0.2", "PROXY TCP4 203.0.113.8 10.0.0.5 1 2\r\n" + get_, 400},
      {"a binary header from another peer", "127.0.0.3", Binary(1, 0x11, kV4Block) + get_, 400},
      {"plain HTTP from another peer", "127.0.0.4", get_, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(Status(Connect(c.bytes, c.from)), c.status) << c.what;
  const std::string log = AccessLogText();
  EXPECT_EQ(log.find("203.0.113."), std::string::npos) << "no forged client\n" << log;
  EXPECT_NE(log.find(" 127.0.0.4 GET"), std::string::npos) << log;
}

TEST(ProxyProtocolOption, NeedsTheBalancersToBeNamed) {
  std::string error;
  EXPECT_FALSE(ParseServerOptions({"--proxy-protocol"}, error));
  // The message has to name the option that is missing, so the operator knows what to add.
  EXPECT_NE(error.find("--trusted-proxy"), std::string::npos) << error;
  error.clear();
  const auto options = ParseServerOptions({"--proxy-protocol", "--trusted-proxy", "10.0.0.0/8"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->trustedProxies.expectsProxyHeader());
  EXPECT_TRUE(options->trustedProxies.Contains("10.1.2.3"));
}

}  // namespace
}  // namespace server::test
