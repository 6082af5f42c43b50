// The HTTP layer as a hostile peer meets it: bodies that lie about their size or never end, idle
// connections by the dozen, paths with NULs, a second server on the same port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "server/Answer.h"
#include "server/Options.h"
#include "server/Settings.h"
#include "tests/server/LoopbackSocket.h"
#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

bool Complete(const std::string& response) {
  auto end = response.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  auto at = response.find("Content-Length: ");
  if (at == std::string::npos || at > end) return true;
  return response.size() >= end + 4 + std::stoul(response.substr(at + 16, 20));
}

// A plain TCP connection to the server, for requests no HTTP library would send.
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = nullptr)
      : fd_(ConnectLoopback(port, from)), connected_(fd_ >= 0) {}
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // False once the server stopped taking bytes (it closed the connection).
  bool Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // One response: its head and as much body as its Content-Length says (or what came before
  // the server closed or went quiet for `quietMs`).
  std::string Receive(int quietMs = 3000) {
    std::string got;
    char buffer[64 * 1024];
    pollfd p{fd_, POLLIN, 0};
    while (!Complete(got) && poll(&p, 1, quietMs) > 0) {
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // The head of a response and whatever came with it, without waiting for a body.
  std::string ReceiveHead() {
    std::string got;
    char buffer[4096];
    pollfd p{fd_, POLLIN, 0};
    while (got.find("\r\n\r\n") == std::string::npos && poll(&p, 1, 3000) > 0) {
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // True when the server closes the connection within `ms` without sending anything more.
  bool ClosedWithin(int ms) {
    pollfd p{fd_, POLLIN, 0};
    char byte;
    return poll(&p, 1, ms) > 0 && recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return -1;
  return std::stoi(response.substr(9, 3));
}

// The process's peak resident memory in KiB (the server runs in this process).
long PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class HttpEdgeTest : public HostedServerTest {
 protected:
  void SetUp() override {
    HostedServerTest::SetUp();
    api_ = server_->settings().apiPath;
  }
  // The answer, and whether the server then hung up (as it must after refusing a body it did
  // not read: the rest of it must never pass for the next request).
  std::string Exchange(const std::string& request, bool* closed = nullptr) {
    return Exchange(server_->port(), request, closed);
  }
  std::string Exchange(int port, const std::string& request, bool* closed = nullptr) {
    RawConnection c(port);
    EXPECT_TRUE(c.connected());
    c.Send(request);
    std::string answer = c.Receive();
    if (closed) *closed = c.ClosedWithin(1000);
    return answer;
  }
  // The shipped folders with every time-out of a connection an hour long: what such a server
  // answers (or closes) within a test, it answers for a reason other than a time-out.
  static HttpOptions Patient() {
    HttpOptions http = ShippedFolders();
    http.idleSeconds = http.headDeadlineSeconds = http.bodyDeadlineSeconds = 3600;
    return http;
  }
  std::string api_;
};

TEST_F(HttpEdgeTest, AChunkedBodyIsCutOffAtTheCapAndMemoryStaysFlat) {
  const std::string head =
      "POST " + api_ +
      "getrank.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";  // 64 KiB
  {
    RawConnection c(server_->port());
    ASSERT_TRUE(c.connected());
    c.Send(head);
    for (int i = 0; i < 16 && c.Send(chunk); ++i) {  // 1 MiB, unless the server hangs up first
    }
    c.Send("0\r\n\r\n");
    const std::string answer = c.Receive();
    EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 200);
  }
  // Eight 16 MiB uploads at once: were any of them taken in, the peak would grow by far more.
  const long before = PeakRssKiB();
  std::vector<std::unique_ptr<RawConnection>> uploads;
  for (int u = 0; u < 8; ++u) {
    uploads.push_back(std::make_unique<RawConnection>(server_->port()));
    uploads.back()->Send(head);
  }
  for (int i = 0; i < 256; ++i) {
    for (auto& u : uploads) u->Send(chunk);
  }
  for (auto& u : uploads) EXPECT_EQ(StatusOf(u->Receive()), 413);
  EXPECT_LT(PeakRssKiB() - before, 8 * 1024) << "KiB";
}

// A folder of media with one 20 MB video, served by a server of its own.
class DownloadTest : public HttpEdgeTest {
 protected:
  void SetUp() override {
    HttpEdgeTest::SetUp();
    folder_ = std::filesystem::path(db_->target()).parent_path() / "media";
    std::filesystem::create_directories(folder_ / "video");
    video_.resize(20 * 1024 * 1024);
    for (std::size_t i = 0; i < video_.size(); ++i) video_[i] = static_cast<char>((i * 7919) >> 8);
    std::ofstream(folder_ / "video" / "big.mp4", std::ios::binary).write(video_.data(), video_.size());
    HttpOptions http;
    http.staticDir = folder_.string();
    media_ = std::make_unique<RunningServer>(db_->storage(), RunningServer::Generous(), http);
  }
  std::string Get(const std::string& extra) {
    return "GET /ap/media/video/big.mp4 HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
  }
  std::filesystem::path folder_;
  std::string video_;
  std::unique_ptr<RunningServer> media_;
};

TEST_F(DownloadTest, DownloadsThatAreNeverReadCostTheServerNoMemory) {
  const long before = PeakRssKiB();
  std::vector<std::unique_ptr<RawConnection>> stalled;
  for (int i = 0; i < 200; ++i) {
    stalled.push_back(std::make_unique<RawConnection>(media_->port()));
    ASSERT_TRUE(stalled.back()->Send(Get("")));
    ASSERT_EQ(StatusOf(stalled.back()->ReceiveHead()), 200) << i;  // under way, then never read
  }
  EXPECT_LT(PeakRssKiB() - before, 64 * 1024) << "KiB";
  // A player still gets the whole file, byte for byte.
  RawConnection player(media_->port());
  ASSERT_TRUE(player.Send(Get("Connection: close\r\n")));
  const std::string answer = player.Receive();
  ASSERT_EQ(StatusOf(answer), 200);
  EXPECT_NE(answer.find("Accept-Ranges: bytes\r\n"), std::string::npos);
  EXPECT_TRUE(answer.substr(answer.find("\r\n\r\n") + 4) == video_);
}

TEST_F(DownloadTest, ARangeIsAnsweredWithThatPartOfTheFile) {
  const std::string size = std::to_string(video_.size());
  struct Case {
    const char* range;
    int status;
    std::string contentRange;  // "" for none
    std::size_t first = 0, length = 0;
  };
  const std::size_t n = video_.size();
  const std::vector<Case> cases = {
      {"bytes=0-99", 206, "bytes 0-99/" + size, 0, 100},
      {"bytes=1000-", 206, "bytes 1000-" + std::to_string(n - 1) + "/" + size, 1000, n - 1000},
      {"bytes=-500", 206, "bytes " + std::to_string(n - 500) + "-" + std::to_string(n - 1) + "/" + size, n - 500, 500},
      {"bytes=100-99999999999", 206, "bytes 100-" + std::to_string(n - 1) + "/" + size, 100, n - 100},
      {"bytes=99999999999-", 416, "bytes */" + size},
      {"bytes=0-1,5-6", 200, "", 0, n},  // several ranges: the whole file
      {"bytes=9-3", 200, "", 0, n},      // no valid range: as if none was asked
      {"lines=1-2", 200, "", 0, n},
  };
  for (const auto& c : cases) {
    RawConnection get(media_->port());
    ASSERT_TRUE(get.Send(Get(std::string("Range: ") + c.range + "\r\nConnection: close\r\n")));
    const std::string answer = get.Receive();
    ASSERT_EQ(StatusOf(answer), c.status) << c.range << ": " << answer.substr(0, 300);
    const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
    if (c.contentRange.empty()) {
      EXPECT_EQ(head.find("Content-Range"), std::string::npos) << c.range;
    } else {
      EXPECT_NE(head.find("Content-Range: " + c.contentRange + "\r\n"), std::string::npos) << c.range << head;
    }
    if (c.status == 416) continue;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(c.length) + "\r\n"), std::string::npos) << c.range;
    EXPECT_TRUE(answer.substr(head.size() + 2) == video_.substr(c.first, c.length)) << c.range;
  }
}

TEST_F(HttpEdgeTest, BodyFramingThatLiesOrIsMissingIsAnsweredAtOnce) {
  const Fields form = {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}};
  const std::string body = GameClient::Encode(form) + "&rand=x&ck=y";
  auto post = [&](const std::string& headers, const std::string& sentBody) {
    return "POST " + api_ + "getranklist.php HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n" + sentBody;
  };
  const std::string form_type = "Content-Type: application/x-www-form-urlencoded\r\n";
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
    bool closes = true;  // refused before its body was read: the connection must end
  };
  const std::vector<Case> cases = {
      {"no length at all", post(form_type, body), 400},
      {"a negative length", post(form_type + "Content-Length: -5\r\n", body), 400},
      {"a length with a sign",
       post(form_type + "Content-Length: +" + std::to_string(body.size()) + "\r\n", body), 400},
      {"a length that is not a number", post(form_type + "Content-Length: 12abc\r\n", body), 400},
      {"two lengths", post(form_type + length + length, body), 400},
      {"a length and chunks", post(form_type + length + "Transfer-Encoding: chunked\r\n", body), 400},
      {"an encoding other than chunked", post(form_type + "Transfer-Encoding: gzip\r\n", body), 400},
      {"a huge length", post(form_type + "Content-Length: 99999999999\r\n", ""), 413},
      {"a body of JSON", post("Content-Type: application/json\r\n" + length, body), 415, false},
      {"a body without a type", post(length, body), 415, false},
      {"a body on a GET", "GET /ap/adorder/1301.txt HTTP/1.1\r\nHost: x\r\n" + length + "\r\n" + body, 413},
  };
  // At once, not after a time-out waiting for bytes that never come: this server's time-outs
  // are an hour away, so any answer that comes is the framing's own.
  RunningServer patient(db_->storage(), RunningServer::Generous(), Patient());
  for (const auto& c : cases) {
    bool closed = false;
    const std::string answer = Exchange(patient.port(), c.request, &closed);
    EXPECT_EQ(StatusOf(answer), c.status) << c.what << ": " << answer.substr(0, 200);
    EXPECT_EQ(closed, c.closes) << c.what;
  }
  // The well-framed request still works, and the form type may name its charset.
  Reply ok = client_->Call("getranklist.php", form);
  EXPECT_EQ(ok.errcd, 0) << ok.body;
  const std::string withCharset = Exchange(post(
      "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n" + length + "Connection: close\r\n",
      body));
  EXPECT_EQ(StatusOf(withCharset), 200) << withCharset;
}

TEST_F(HttpEdgeTest, ANulInAStaticPathIsRefused) {
  for (const char* path : {"/ap/media/signboard/brondel_signboard.png%00.txt", "/ap/adorder/1301.txt%00",
                           "/ap/adorder/13%0A01.txt"}) {
    auto res = client_->http().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 400) << path;
  }
  EXPECT_EQ(client_->http().Get("/ap/media/signboard/brondel_signboard.png")->status, 200);
}

TEST_F(HttpEdgeTest, HeadAnswersAsGetWouldWithoutTheBody) {
  const std::string get = "GET /ap/adorder/1301A.txt HTTP/1.1\r\nHost: x\r\n\r\n";
  for (const char* path : {"/ap/media/signboard/brondel_signboard.png", "/ap/adorder/1301.txt",
                           "/ap/media/signboard/missing.png"}) {
    auto full = client_->http().Get(path);
    ASSERT_TRUE(full) << path;
    RawConnection c(server_->port());
    ASSERT_TRUE(c.Send(std::string("HEAD ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string head = c.ReceiveHead();
    EXPECT_EQ(StatusOf(head), full->status) << path << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(full->body.size()) + "\r\n"), std::string::npos)
        << path << head;
    // No body followed: the next answer on the connection starts right after the head.
    ASSERT_TRUE(c.Send(get)) << path;
    const std::string next = head.substr(head.find("\r\n\r\n") + 4) + c.Receive();
    EXPECT_EQ(StatusOf(next), 200) << path << next.substr(0, 40);
  }
}

TEST_F(HttpEdgeTest, OneAddressCannotHoldMoreThanItsShareOfConnections) {
  HttpOptions capped;
  capped.maxConnectionsPerAddress = 3;
  RunningServer server(db_->storage(), RunningServer::Generous(), capped);
  const std::string get = "GET /ap/adorder/1301A.txt HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(held.back()->Send(get));
    ASSERT_EQ(StatusOf(held.back()->Receive()), 404);  // this server has no configuration folder
  }
  RawConnection refused(server.port());
  EXPECT_EQ(StatusOf(refused.Receive()), 503);
  EXPECT_TRUE(refused.ClosedWithin(1000));
  // Another address is not counted against this one, and the held connections still serve.
  RawConnection other(server.port(), "127.0.0.2");
  ASSERT_TRUE(other.Send(get));
  EXPECT_EQ(StatusOf(other.Receive()), 404);
  ASSERT_TRUE(held[0]->Send(get));
  EXPECT_EQ(StatusOf(held[0]->Receive()), 404);
  // A closed connection frees its slot once the server has seen it go.
  held.pop_back();
  int status = 503;
  for (int attempt = 0; attempt < 200 && status == 503; ++attempt) {
    RawConnection again(server.port());
    again.Send(get);
    status = StatusOf(again.Receive());
  }
  EXPECT_EQ(status, 404);
}

TEST_F(HttpEdgeTest, SixtyFourIdleConnectionsDoNotDelayARequest) {
  // Idle and half-sent connections that no time-out ends while the test runs: a request can only
  // be answered beside them, never after them.
  RunningServer patient(db_->storage(), RunningServer::Generous(), Patient());
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 64; ++i) {
    idle.push_back(std::make_unique<RawConnection>(patient.port()));
    ASSERT_TRUE(idle.back()->connected());
    if (i % 2) idle.back()->Send("POST " + api_ + "getrank.php HTTP/1.1\r\nHost:");  // and half a request
  }
  Reply r = patient.Client().Call("getranklist.php",
                                  {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  EXPECT_EQ(r.errcd, 0) << r.body;
  // Every one of them is still open: none was ended to make way.
  for (auto& c : idle) EXPECT_FALSE(c->ClosedWithin(0)) << "an idle connection was ended";
}

TEST_F(HttpEdgeTest, ATricklingHeadIsCutOffAtItsDeadline) {
  HttpOptions quick;
  quick.headDeadlineSeconds = 1;
  RunningServer server(db_->storage(), RunningServer::Generous(), quick);
  RawConnection c(server.port());
  // A byte every 100 ms keeps any per-read time-out happy, but not the deadline of the head: the
  // whole head takes 14 s this way, and only the deadline can close the connection before its end.
  const std::string head = "GET /ap/adorder/1301.txt HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(100, 'a');
  std::size_t sent = 0;
  for (char ch : head) {
    if (!c.Send(std::string(1, ch)) || c.ClosedWithin(100)) break;
    ++sent;
  }
  EXPECT_LT(sent, head.size()) << "the head was never cut off";
}

// CPU seconds a process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(DescriptorTest, OutOfDescriptorsIdleConnectionsMakeRoomAndTheServerRests) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens a pipe of its own to check a virtual call's object, finds no
  // descriptor left in this very test and reports the object as invalid.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  const auto folder = std::filesystem::temp_directory_path() / ("brondel-files-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // A small limit, so that a few hundred connections use it up (1,024 is systemd's usual one).
  ServerProcess server({"--db", (folder / "server.db").string()}, {}, 256);
  ASSERT_GT(server.port(), 0) << server.ErrorOutput();
  std::vector<std::unique_ptr<RawConnection>> idle;
  const char* from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawConnection>(server.port(), from[i % 3]));
  // A player's request is taken and answered although every descriptor was in use.
  RawConnection player(server.port(), "127.0.0.9");
  ASSERT_TRUE(player.Send("GET /ap/adorder/none.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(StatusOf(player.Receive(5000)), 404);
  // And the full server does not spin: its four loops would burn a second of CPU in a quarter of
  // a second; resting, it takes next to nothing (the bound leaves room for a busy machine).
  const double before = CpuSeconds(server.pid());
  pollfd none{-1, 0, 0};
  poll(&none, 1, 250);
  EXPECT_LT(CpuSeconds(server.pid()) - before, 0.2);
  idle.clear();
  EXPECT_EQ(server.Stop(), 0);
  const std::string said = server.ErrorOutput();
  const auto first = said.find("out of file descriptors");
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("out of file descriptors", first + 1), std::string::npos) << "said once: " << said;
  std::filesystem::remove_all(folder);
}

TEST_F(HttpEdgeTest, ASecondServerOnTheSamePortCannotBind) {
  ApiService api(
      LoadGameSettings(
          std::string(std::getenv("BRONDEL_ASSET_DIR") ? std::getenv("BRONDEL_ASSET_DIR") : "assets") +
          "/settings.json"),
      db_->storage(), server_->clock());
  HttpOptions second;
  second.bind = "127.0.0.1";
  second.port = server_->port();
  GameServer other(api, second);
  EXPECT_EQ(other.Bind(), -1);
  EXPECT_FALSE(other.bindError().empty());
  // The binary says so and exits non-zero.
  const std::string binary = "bin/brondel-server";
  ASSERT_TRUE(std::filesystem::exists(binary)) << "run from the build folder";
  const std::string log = (std::filesystem::path(db_->target()).parent_path() / "second.log").string();
  const int status = std::system((binary + " --port " + std::to_string(server_->port()) + " --db " +
                                  db_->target() + ".second > " + log + " 2>&1")
                                     .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  std::ifstream said(log);
  std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("cannot listen"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(db_->target() + ".second")) << "a server that cannot listen makes no file";
  // The first one still answers everything.
  EXPECT_EQ(
      client_->Call("getranklist.php", {{"diu", "0"}, {"limit", "1"}, {"course", "0"}, {"stage", "0"}}).errcd,
      0);
}

}  // namespace
}  // namespace server::test
