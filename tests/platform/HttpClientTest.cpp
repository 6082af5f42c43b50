/*
 * Runs HttpClient against servers on the loopback address and checks what its callbacks receive. A
 * request becomes a job on a JobRunner, and StepUntil plays the frame loop, stepping the runner
 * until a callback has left its answer in a local variable. LoopbackServer answers on other
 * threads, so it guards what it records with a mutex. The TLS tests bring their own servers, with
 * certificates made during the run.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "engine/core/AsyncJob.h"
#include "engine/core/Clock.h"
#include "engine/platform/DurableWriter.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "tests/common/FakeHttpServer.h"
#include "tests/common/NginxServer.h"
#include "tests/common/TempDir.h"
#include "tests/common/TestCa.h"

namespace engine {
namespace {

using RealTime = std::chrono::steady_clock;

// The few behaviours the client must handle, on the shared loopback server. "/slow" holds its
// answer until the test ends.
class LoopbackServer {
 public:
  // The routes are registered and the hold is set before Start, so even the first request finds
  // its handler and a "/slow" request cannot slip through unheld.
  LoopbackServer() {
    httplib::Server& routes = server_.routes();
    routes.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The handler runs on a server thread while the test reads these fields through the
        // getters. The inner block releases the lock before the answer is built.
        std::lock_guard<std::mutex> lock(mutex_);
        lastContentType_ = req.get_header_value("Content-Type");
        lastName_ = req.get_param_value("name");
      }
      res.set_content(req.body, "text/plain");
    });
    // The handler blocks its server thread here. A test that sees slowStarted() reach 1 knows that
    // its request has arrived and is still unanswered.
    routes.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server_.WaitWhileHeld();
      res.set_content("late", "text/plain");
    });
    routes.Get("/error500", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"errcd": 1, "msg": "boom"})", "application/json");
    });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    // The number in the path comes back in the body, so an answer can be matched to its request.
    routes.Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("job " + std::string(req.matches[1]), "text/plain");
    });
    routes.Get("/media/clip.bin", [](const httplib::Request&, httplib::Response& res) {
      std::string bytes(100000, '\0');
      // The pattern depends on the position, so a test can work out the byte it expects at an
      // index.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
      res.set_content(bytes, "application/octet-stream");
    });
    // The same 100000 bytes without a declared length, as an endless answer would come.
    routes.Get("/media/chunked.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         // The offset counts the bytes sent so far: ten pieces go
                                         // out at offsets 0 to 90000, and at 100000 done() ends
                                         // the answer.
                                         if (offset >= 100000) {
                                           sink.done();
                                           return true;
                                         }
                                         std::string piece(10000, 'x');
                                         return sink.write(piece.data(), piece.size());
                                       });
    });
    routes.Post("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'y'), "text/plain");
    });
    server_.HoldAnswers();
    server_.Start();
  }
  ~LoopbackServer() { server_.Stop(); }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  std::string lastContentType() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastContentType_;
  }
  std::string lastName() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastName_;
  }
  int slowStarted() { return server_.waiting(); }

 private:
  std::mutex mutex_;
  std::string lastContentType_;
  std::string lastName_;
  // Members are destroyed in reverse order, so the server goes before the mutex and the strings
  // that its handlers use.
  test::FakeHttpServer server_{64};
};

// The frame loop, in real time (the one place tests use it).
template <typename Done>
bool StepUntil(JobRunner& runner, Done done, double seconds = 10.0) {
  // A steady clock sets the limit, so a change of the system time cannot move it. A condition that
  // never comes true gives false instead of a hang, and one that already holds costs no step.
  auto end = RealTime::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (RealTime::now() > end) return false;
    runner.StepAll();
    // The short sleep leaves the network and server threads time to work instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A loopback port nobody listens on.
int ClosedPort() {
  // The port in addr stays 0, so bind lets the system pick a free one and getsockname reads it
  // back. The socket never listens and is closed again, so a connection to that port is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The port is stored in network byte order and has to be turned round before it goes into an
  // address.
  return ntohs(addr.sin_port);
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Destruction runs from the bottom up: the client goes while the runner it was given still
  // exists, and the server goes last.
  LoopbackServer server;
  JobRunner runner;
  HttpClient client{runner};
};

TEST_F(HttpClientTest, FormPostSendsFieldsInOrderAsUtf8) {
  std::optional<HttpResponse> got;
  std::vector<FormField> fields = {
      {"diu", "-42"}, {"name", "ブロンデル 選手"}, {"empty", ""}, {"rand", "r"}, {"ck", "c"}};
  client.PostForm(server.Url("/echo"), fields, 5.0, [&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(StepUntil(runner, [&] { return got.has_value(); }));
  EXPECT_EQ(got->result, HttpResult::Success) << got->error;
  EXPECT_EQ(got->status, 200);
  // The echo returns the raw body, so this compares the bytes that were sent. ブ is E3 83 96 in
  // UTF-8 and becomes %E3%83%96, the space becomes +, and the field without a value still appears
  // as "empty=".
  EXPECT_EQ(got->body,
            "diu=-42&name=%E3%83%96%E3%83%AD%E3%83%B3%E3%83%87%E3%83%AB+%E9%81%B8%E6%89%8B"
            "&empty=&rand=r&ck=c");
  EXPECT_EQ(server.lastContentType(), "application/x-www-form-urlencoded");
  EXPECT_EQ(server.lastName(), "ブロンデル 選手");  // what the server decodes
  // Once the answer is told, neither the job nor its transfer may remain.
  EXPECT_EQ(runner.Count(), 0u);
  EXPECT_EQ(client.ActiveTransfers(), 0u);
}

TEST_F(HttpClientTest, TimeOutFailsAtTheRequestedTimeAsConnectionError) {
  ManualClock clock;
  // The clock is set before the request starts, so the start and the time-out are measured on the
  // same clock. It moves only when the test advances it, however long the real steps below take.
  client.SetClock(clock);
  std::optional<HttpResponse> got;
  client.Get(server.Url("/slow"), 1.0, [&](const HttpResponse& r) { got = r; });
  // Waiting until the server holds the request makes this a time-out on a missing answer, not on
  // the connection.
  ASSERT_TRUE(StepUntil(runner, [&] { return server.slowStarted() == 1; }));
  clock.AdvanceNanos(999'000'000);
  for (int i = 0; i < 5; ++i) runner.StepAll();
  EXPECT_FALSE(got) << "still within its second";
  // 999,000,000 plus 1,000,000 nanoseconds is exactly one second, so the limit itself already
  // counts as too late.
  clock.AdvanceNanos(1'000'000);
  runner.StepAll();
  ASSERT_TRUE(got) << "due at one second";
  EXPECT_EQ(got->result, HttpResult::ConnectionError);
  EXPECT_EQ(client.ActiveTransfers(), 0u);
}

TEST_F(HttpClientTest, ServerErrorIsProtocolErrorWithTheBody) {
  std::optional<HttpResponse> got;
  client.Get(server.Url("/error500"), 5.0, [&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(StepUntil(runner, [&] { return got.has_value(); }));
  // The server did answer, so this is not a connection error, and the body is kept because it can
  // carry the server's own error details.
  EXPECT_EQ(got->result, HttpResult::ProtocolError);
  EXPECT_EQ(got->status, 500);
  EXPECT_EQ(got->body, R"({"errcd": 1, "msg": "boom"})");
}

TEST_F(HttpClientTest, UnreachableAddressesAreConnectionErrors) {
  std::vector<std::optional<HttpResponse>> got(2);
  client.PostForm("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", {{"a", "b"}}, 5.0,
                  [&](const HttpResponse& r) { got[0] = r; });
  // Only http and https are spoken: a file address must not read local files.
  client.Get("file:///etc/passwd", 5.0, [&](const HttpResponse& r) { got[1] = r; });
  // Both failures arrive through the callback, the refused scheme included, so a caller has one
  // place to handle them.
  ASSERT_TRUE(StepUntil(runner, [&] { return got[0] && got[1]; }));
  for (const auto& r : got) {
    EXPECT_EQ(r->result, HttpResult::ConnectionError) << r->error;
    EXPECT_TRUE(r->body.empty());
  }
}

TEST_F(HttpClientTest, FiftyParallelJobsAllFinish) {
  constexpr int kJobs = 50;
  std::vector<std::string> bodies(kJobs);
  int finished = 0;
  for (int i = 0; i < kJobs; ++i) {
    // The index is captured by value because the loop has moved on when the callback runs. The
    // results are sized beforehand, so the requests may finish in any order.
    client.Get(server.Url("/n/" + std::to_string(i)), 10.0, [&, i](const HttpResponse& r) {
      EXPECT_EQ(r.result, HttpResult::Success) << r.error;
      bodies[i] = r.body;
      ++finished;
    });
  }
  // Nothing has been stepped yet: each Get adds its job to the runner at once.
  EXPECT_EQ(runner.Count(), static_cast<std::size_t>(kJobs));
  ASSERT_TRUE(StepUntil(
      runner, [&] { return finished == kJobs; }, 20.0));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(bodies[i], "job " + std::to_string(i));
  EXPECT_EQ(client.ActiveTransfers(), 0u);
}

TEST_F(HttpClientTest, AbandonedJobReleasesItsTransferAndCallsNothing) {
  bool called = false;
  JobId id = client.Get(server.Url("/slow"), 10.0, [&](const HttpResponse&) { called = true; });
  // The cancel should hit a transfer that is really under way, so the test first waits for the
  // server to hold it.
  ASSERT_TRUE(StepUntil(runner, [&] { return server.slowStarted() == 1; }));
  EXPECT_EQ(client.ActiveTransfers(), 1u);
  EXPECT_TRUE(runner.Cancel(id));
  // Cancel releases the transfer itself; no further step is needed.
  EXPECT_EQ(client.ActiveTransfers(), 0u);
  // Further steps would bring out a callback that was still queued.
  for (int i = 0; i < 20; ++i) runner.StepAll();
  EXPECT_EQ(runner.Count(), 0u);
  EXPECT_FALSE(called);
}

TEST(HttpClientLifetimeTest, DestroyedClientReleasesTransfersAndItsJobsEndQuietly) {
  LoopbackServer server;
  JobRunner runner;
  bool called = false;
  {
    // The client lives in an inner block so that it is destroyed while the server still holds the
    // request and the runner still has the job.
    HttpClient client(runner);
    client.Get(server.Url("/slow"), 10.0, [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(StepUntil(runner, [&] { return server.slowStarted() == 1; }));
  }
  // The job outlives its client, so this step must end it without touching the client or calling
  // back.
  runner.StepAll();
  EXPECT_EQ(runner.Count(), 0u);
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, CallbackMayStartTheNextRequest) {
  std::optional<HttpResponse> second;
  client.Get(server.Url("/n/1"), 5.0, [&](const HttpResponse&) {
    // This adds a job while the runner is in the middle of stepping another, so neither the runner
    // nor the client may rely on its list staying unchanged during a callback.
    client.Get(server.Url("/n/2"), 5.0, [&](const HttpResponse& r) { second = r; });
  });
  ASSERT_TRUE(StepUntil(runner, [&] { return second.has_value(); }));
  EXPECT_EQ(second->body, "job 2");
}

// Stored at once, and through a writer on its own thread: the answer comes once the file is in
// its place (or, when its place is taken, as a failure with nothing left behind).
TEST_F(HttpClientTest, DownloadStoresTheFileOnlyOnSuccess) {
  for (auto mode : {DurableWriter::Mode::Inline, DurableWriter::Mode::Background}) {
    SCOPED_TRACE(mode == DurableWriter::Mode::Inline ? "inline" : "background");
    test::TempDir dir;
    DurableWriter writer(mode);
    // The client is declared after the writer it uses, so it is destroyed first in each round.
    HttpClient downloads(runner, {}, &writer);
    std::vector<std::optional<HttpResponse>> got(3);
    std::string good = dir / "clip.bin";
    std::string bad = dir / "missing.bin";
    std::string taken = dir / "taken.bin";
    // A folder with something in it stands at the target path, and a rename cannot replace that
    // with a file.
    std::filesystem::create_directories(taken + "/in-the-way");
    downloads.Download(server.Url("/media/clip.bin"), good, 30.0, [&](const HttpResponse& r) {
      got[0] = r;
      auto bytes = Files::ReadBytes(good);  // there when the answer is told
      ASSERT_TRUE(bytes);
      ASSERT_EQ(bytes->size(), 100000u);
      // 99999 * 31 is 3099969, which leaves 65 when cut to one byte. The last byte and the size
      // together show that the end of the file arrived.
      EXPECT_EQ((*bytes)[99999], static_cast<std::uint8_t>(99999 * 31));
    });
    downloads.Download(server.Url("/missing"), bad, 30.0, [&](const HttpResponse& r) { got[1] = r; });
    downloads.Download(server.Url("/media/clip.bin"), taken, 30.0,
                       [&](const HttpResponse& r) { got[2] = r; });
    ASSERT_TRUE(StepUntil(runner, [&] { return got[0] && got[1] && got[2]; }));
    EXPECT_EQ(got[0]->result, HttpResult::Success) << got[0]->error;
    EXPECT_EQ(got[0]->filePath, good);
    EXPECT_EQ(got[1]->result, HttpResult::ProtocolError);
    EXPECT_EQ(got[1]->status, 404);
    EXPECT_FALSE(Files::Exists(bad));
    // The transfer itself worked and only the storing failed, so the result differs from that of
    // the 404 above.
    EXPECT_EQ(got[2]->result, HttpResult::DataProcessingError);
    EXPECT_TRUE(got[2]->filePath.empty());
    int entries = 0;  // no temp file left behind by any
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The two are clip.bin and the folder taken.bin; the iterator does not go down into that
    // folder.
    EXPECT_EQ(entries, 2);
  }
}

TEST_F(HttpClientTest, DownloadIntoAMissingFolderIsADataProcessingError) {
  test::TempDir dir;
  std::optional<HttpResponse> got;
  // The missing folders are not created for the caller; the download fails instead.
  client.Download(server.Url("/media/clip.bin"), dir / "no/such/dir/clip.bin", 5.0,
                  [&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(StepUntil(runner, [&] { return got.has_value(); }));
  EXPECT_EQ(got->result, HttpResult::DataProcessingError);
}

TEST(HttpLimitsTest, AnswersOverTheLimitAreRefusedWithNothingKept) {
  LoopbackServer server;
  JobRunner runner;
  // Both limits are half of the 100000 bytes that the routes below send.
  HttpClient client(runner, HttpLimits{50000, 50000});
  test::TempDir dir;
  struct Case {
    const char* what;
    // Each case hides its kind of request behind the same signature, so the loop can put GET, POST
    // and downloads through the same checks.
    std::function<JobId(HttpCallback)> start;
  };
  // A declared length shows the excess before the body is read. A chunked answer shows it only as
  // the bytes add up: five pieces of 10000 just fit, and the sixth goes over 50000.
  const std::vector<Case> cases = {
      {"GET, declared length",
       [&](HttpCallback cb) { return client.Get(server.Url("/media/clip.bin"), 10, cb); }},
      {"GET, chunked", [&](HttpCallback cb) { return client.Get(server.Url("/media/chunked.bin"), 10, cb); }},
      {"POST",
       [&](HttpCallback cb) {
         return client.PostForm(server.Url("/big"), {{"a", "b"}}, 10, cb);
       }},
      {"download, declared length",
       [&](HttpCallback cb) {
         return client.Download(server.Url("/media/clip.bin"), dir / "a.bin", 10, cb);
       }},
      {"download, chunked",
       [&](HttpCallback cb) {
         return client.Download(server.Url("/media/chunked.bin"), dir / "b.bin", 10, cb);
       }},
  };
  for (const Case& c : cases) {
    std::optional<HttpResponse> got;
    c.start([&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(StepUntil(runner, [&] { return got.has_value(); })) << c.what;
    EXPECT_EQ(got->result, HttpResult::DataProcessingError) << c.what;
    EXPECT_NE(got->error.find("larger than 50000"), std::string::npos) << c.what << ": " << got->error;
    // Part of the answer may have come in before the refusal, but no more than the limit.
    EXPECT_LE(got->body.size(), 50000u) << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // neither the files nor their temporaries

  // The same answers fit under the default limits.
  HttpClient roomy(runner);
  std::optional<HttpResponse> got;
  roomy.Get(server.Url("/media/chunked.bin"), 10, [&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(StepUntil(runner, [&] { return got.has_value(); }));
  EXPECT_EQ(got->result, HttpResult::Success) << got->error;
  EXPECT_EQ(got->body.size(), 100000u);
}

// A self-signed certificate for 127.0.0.1, made now, so the TLS test ships no key material.
bool WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The times are offsets in seconds from now, so the certificate is valid for one hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Using the subject as the issuer too, and signing with the certificate's own key, is what
    // makes it self-signed.
    X509_set_issuer_name(cert, name);
    // The signature covers the fields set above, so it comes last. X509_sign returns the size of
    // the signature, or 0 when it fails.
    ok = X509_sign(cert, key, EVP_sha256()) > 0;
  }
  FILE* c = ok ? std::fopen(certPath.c_str(), "w") : nullptr;
  FILE* k = ok ? std::fopen(keyPath.c_str(), "w") : nullptr;
  // The key is written without a cipher or passphrase, so the server can load it unattended.
  ok = ok && c && k && PEM_write_X509(c, cert) == 1 &&
       PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // Each file is closed if it was opened, even when the other one failed. Closing also flushes it,
  // so the server can read the whole file afterwards.
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  // Both free functions accept null, so a failed creation can take this same way out.
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

TEST(HttpsTest, UntrustedCertificateIsRefusedAsConnectionError) {
  test::TempDir dir;
  ASSERT_TRUE(WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem"));
  httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  bool served = false;
  server.Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
    served = true;
    res.set_content("should not arrive", "text/plain");
  });
  // Binding before the thread starts makes the port known here while the listening goes on over
  // there.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  JobRunner runner;
  HttpClient client(runner);
  std::optional<HttpResponse> got;
  client.Get("https://127.0.0.1:" + std::to_string(port) + "/secret", 5.0,
             [&](const HttpResponse& r) { got = r; });
  // The outcome is only noted here and asserted after the join: an ASSERT returns from the test at
  // once, and destroying a thread that is still joinable ends the program.
  bool finished = StepUntil(runner, [&] { return got.has_value(); });
  server.stop();
  // The server thread writes served, so it may be read only after this join.
  thread.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(got->result, HttpResult::ConnectionError) << got->error;
  EXPECT_TRUE(got->body.empty());
  // The client gives up during the TLS handshake, before the request is sent, so the handler never
  // runs.
  EXPECT_FALSE(served);
}

TEST_F(HttpClientTest, WaitingForATransferEndsWithItsNewsNotWithTheLimit) {
  EXPECT_FALSE(client.WaitForActivity(60'000));  // nothing under way: no wait at all
  std::optional<HttpResponse> got;
  client.PostForm(server.Url("/echo"), {{"a", "b"}}, 5.0, [&](const HttpResponse& r) { got = r; });
  // Each wait may last a minute; the answer comes in a few of them, each ended by its news.
  const auto start = RealTime::now();
  // Two faults are caught here: waits that return without news would use up the 20 rounds, and a
  // wait that lasts its full minute would break the 30 second bound below.
  for (int waits = 0; !got && waits < 20; ++waits) {
    runner.StepAll();
    // The step may just have delivered the answer. Then nothing is under way, and the wait would
    // return false.
    if (!got) {
      EXPECT_TRUE(client.WaitForActivity(60'000));
    }
  }
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->result, HttpResult::Success) << got->error;
  EXPECT_LT(RealTime::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(client.WaitForActivity(60'000));
}

// A real TLS host: nginx with certificates from a CA made for the run. Only a certificate that
// the trusted CAs sign, for the name asked and within its dates, lets a request through; every
// other case is a connection failure with nothing of the answer.
TEST(HttpsTest, OnlyAValidCertificateFromATrustedCaIsAccepted) {
  test::TempDir dir;
  std::string why;
  TestCa ca;
  ASSERT_TRUE(ca.Create(dir.path(), why)) << why;
  TestCa stranger;  // another CA, never trusted
  // The second CA gets its own folder, so its files stay apart from those of the first.
  const std::string strangerDir = dir / "stranger";
  std::filesystem::create_directory(strangerDir);
  ASSERT_TRUE(stranger.Create(strangerDir, why)) << why;
  struct Host {
    const char* what;
    TestCa* issuer;
    std::vector<std::string> names;
    // Both are seconds relative to now, so -7200 to -3600 is a certificate that ran out an hour
    // ago.
    long from, until;
    TestCa::Issued files;
  };
  // Each bad host breaks a single condition and keeps the others, so a wrongly accepted one points
  // to the check that is missing.
  std::vector<Host> hosts = {
      {"good", &ca, {"127.0.0.1", "localhost"}, -60, 3600, {}},
      {"another host's name", &ca, {"game.example.invalid"}, -60, 3600, {}},
      {"expired", &ca, {"127.0.0.1"}, -7200, -3600, {}},
      {"not yet valid", &ca, {"127.0.0.1"}, 3600, 7200, {}},
      {"signed by an untrusted CA", &stranger, {"127.0.0.1"}, -60, 3600, {}},
  };
  std::string servers;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    // Issue fills in the file paths, so it has to come before the configuration text that names
    // them.
    ASSERT_TRUE(hosts[i].issuer->Issue("host" + std::to_string(i), hosts[i].names, hosts[i].from, hosts[i].until,
                                       hosts[i].files, why))
        << why;
    // The placeholder carries the host's index, and the same index later asks nginx for the real
    // port.
    servers += "server { listen 127.0.0.1:@PORT" + std::to_string(i) + "@ ssl; ssl_certificate " +
               hosts[i].files.certFile + "; ssl_certificate_key " + hosts[i].files.keyFile +
               "; location / { return 200 \"secret\"; } }\n";
  }
  auto nginx = NginxServer::Start(servers, static_cast<int>(hosts.size()), why);
  ASSERT_TRUE(nginx) << why;

  JobRunner runner;
  auto fetch = [&](HttpClient& client, std::size_t host) {
    std::optional<HttpResponse> got;
    client.Get("https://127.0.0.1:" + std::to_string(nginx->port(static_cast<int>(host))) + "/", 10.0,
               [&](const HttpResponse& r) { got = r; });
    // The 30 seconds here exceed the request's own 10, so a slow host ends as the client's
    // time-out and not as a missing answer.
    EXPECT_TRUE(StepUntil(runner, [&] { return got.has_value(); }, 30.0));
    return got.value_or(HttpResponse{});
  };
  HttpClient trusting(runner);
  trusting.SetExtraCaFile(ca.certFile());
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    SCOPED_TRACE(hosts[i].what);
    HttpResponse r = fetch(trusting, i);
    if (i == 0) {
      EXPECT_EQ(r.result, HttpResult::Success) << r.error;
      EXPECT_EQ(r.body, "secret");
    } else {
      EXPECT_EQ(r.result, HttpResult::ConnectionError) << r.error;
      EXPECT_TRUE(r.body.empty());
      // Status 0 shows that no HTTP answer was read at all.
      EXPECT_EQ(r.status, 0);
    }
  }
  // The system's store alone does not know the test CA, and a named CA file that is missing
  // trusts nothing (it does not fall back to trusting everything).
  HttpClient plain(runner);
  // Host 0 is the one with the good certificate, so the refusal can come only from what this
  // client trusts.
  EXPECT_EQ(fetch(plain, 0).result, HttpResult::ConnectionError);
  HttpClient missing(runner);
  missing.SetExtraCaFile(dir / "no-such-ca.pem");
  EXPECT_EQ(fetch(missing, 0).result, HttpResult::ConnectionError);
}

}  // namespace
}  // namespace engine
