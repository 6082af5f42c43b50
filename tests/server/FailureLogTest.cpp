// What the server says when something fails: once, whole, with its reason.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/Clock.h"
#include "server/ErrorLog.h"
#include "server/HttpServer.h"
#include "server/SqlStorage.h"
#include "server/SqliteConnection.h"
#include "tests/server/LoopbackSocket.h"

namespace server::test {
namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ErrorLogTest, ARepeatedFailureIsSaidOncePerWindowWithTheRepeatsCounted) {
  std::ostringstream out;
  ManualClock clock;
  ErrorLog log(out, clock);
  log.Report("checkpoint failed", "disk I/O error");
  log.Report("checkpoint failed", "disk I/O error");
  log.Report("writer failed", "database is locked");  // another failure is its own
  // One millisecond short of the window the report is still held back and counted. The further
  // step of 1 makes the elapsed time equal to the window, which is enough for a new line.
  clock.AdvanceMs(ErrorLog::kRepeatWindowMs - 1);
  log.Report("checkpoint failed", "disk I/O error");
  EXPECT_EQ(out.str(),
            "brondel-server: checkpoint failed: disk I/O error\n"
            "brondel-server: writer failed: database is locked\n");
  clock.AdvanceMs(1);
  // The first argument alone tells failures apart: "disk full" is another reason, yet the line
  // counts the two earlier "disk I/O error" repeats as its own.
  log.Report("checkpoint failed", "disk full");
  EXPECT_EQ(Occurrences(out.str(), "\n"), 3u);
  EXPECT_NE(out.str().find("checkpoint failed: disk full (and 2 more since the last report)\n"), std::string::npos)
      << out.str();
}

TEST(ErrorLogTest, LinesFromManyThreadsComeOutWhole) {
  std::ostringstream out;
  SystemClock clock;
  ErrorLog log(out, clock);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop changes it while earlier threads
    // still run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) log.Say("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // The stream may be read only after the joins, when no thread writes to it any more.
  for (auto& t : threads) t.join();
  std::istringstream lines(out.str());
  int count = 0;
  // Lines mixed into each other would break the prefix or change the count of 1600.
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_TRUE(line.starts_with("brondel-server: thread ") && line.find(" line ") != std::string::npos) << line;
  EXPECT_EQ(count, 8 * 200);
}

TEST(HttpServerFailureTest, AHandlerThatThrowsIsAnswered500AndItsReasonLogged) {
  std::ostringstream out;
  ManualClock clock;
  ErrorLog log(out, clock);
  HttpLimits limits;
  limits.workers = 2;
  limits.loops = 1;
  // Returning nullopt gives no early answer, so the request goes on to the second callback, the
  // handler that throws.
  HttpServer http(
      limits, [](const HttpRequest&, std::size_t& maxBody) -> std::optional<HttpResponse> {
        maxBody = 0;
        return std::nullopt;
      },
      [](const HttpRequest&) -> HttpResponse { throw std::runtime_error("the disk is on fire"); }, log);
  std::string error;
  // Port 0 lets the system pick a free one, which Bind returns.
  const int port = http.Bind("127.0.0.1", 0, error);
  ASSERT_GT(port, 0) << error;
  std::thread serving([&] { http.Serve(); });
  const int fd = ConnectLoopback(port);
  ASSERT_GE(fd, 0);
  // "Connection: close" has the server end the connection after its answer, and that end is what
  // stops the read loop below.
  const std::string request = "GET /burn HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[1024];
  pollfd p{fd, POLLIN, 0};
  // Each wait is capped at 5 seconds, so a server that does not answer cannot hold the loop
  // forever.
  while (poll(&p, 1, 5000) > 0) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // Serve occupies its thread until Stop, so the join must come second. The log is read after it,
  // with the serving thread gone.
  http.Stop();
  serving.join();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 500 ")) << answer;
  EXPECT_EQ(answer.find("fire"), std::string::npos) << "the reason is for the operator, not the peer";
  EXPECT_EQ(Occurrences(out.str(), "the disk is on fire"), 1u) << out.str();
  EXPECT_NE(out.str().find("GET /burn failed"), std::string::npos) << out.str();
}

// A SQLite session whose log will not go to the disk.
class LogFlushFails final : public SqlConnection {
 public:
  // Both references are kept, so the counter and the condition variable must outlive the session.
  LogFlushFails(const std::string& path, std::atomic<int>& failures, std::condition_variable& failed)
      : real_(path), failures_(failures), failed_(failed) {}
  SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params) override {
    return real_.Exec(sql, params);
  }
  void ExecScript(const std::string& sql) override { real_.ExecScript(sql); }
  void CopyRows(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::int64_t>>& rows) override {
    real_.CopyRows(table, columns, rows);
  }
  // Counting and waking come before the throw, since nothing after it would run. The other calls
  // reach the real session, so only the log sync fails.
  void FlushLog() override {
    ++failures_;
    failed_.notify_all();
    throw StorageError("disk I/O error");
  }

 private:
  SqliteConnection real_;
  std::atomic<int>& failures_;
  std::condition_variable& failed_;
};

TEST(CheckpointerFailureTest, AFailingLogSyncIsLoggedOnceWithItsReasonAndWritesGoOn) {
  const auto folder = std::filesystem::temp_directory_path() / ("brondel-checkpoint-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ostringstream out;
  ManualClock clock;  // stands still: every repeat falls in one window
  ErrorLog log(out, clock);
  std::atomic<int> failures{0};
  std::condition_variable failed;
  std::mutex waiting;
  {
    std::vector<std::unique_ptr<SqlConnection>> sessions;
    for (int i = 0; i < 3; ++i)
      sessions.push_back(std::make_unique<LogFlushFails>((folder / "db.sqlite").string(), failures, failed));
    SqlStorage storage(SqlDialect::Sqlite, std::move(sessions), log);
    // Round n waits until n syncs have failed, so three rounds show that syncing is tried again
    // after a failure. The predicate is checked before sleeping, so a failure that came early
    // counts.
    for (int round = 1; round <= 3; ++round) {
      EXPECT_GT(storage.CreateUser({"os", "device", false, ""}, 0), 0);  // the writer is not held up
      std::unique_lock lock(waiting);
      ASSERT_TRUE(failed.wait_for(lock, std::chrono::seconds(10), [&] { return failures >= round; }));
    }
  }
  // The storage ended with the block above, so its sessions no longer use these files and add
  // nothing to the text compared next.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(out.str(), "brondel-server: checkpointing the write-ahead log failed: disk I/O error\n");
}

}  // namespace
}  // namespace server::test
