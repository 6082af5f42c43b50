#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test {

// A real HTTP server on loopback (a free port of 127.0.0.1) for tests of what talks HTTP. The
// test adds its routes on routes() and then calls Start(); handlers run on the server's own
// threads, so what they share with the test needs a lock.
//
// Answers can be held back: a handler that calls WaitWhileHeld() waits while the test holds
// answers, and goes on once it releases them (or the server stops), so a test can look at the
// moment before an answer comes without guessing how long it takes.
class FakeHttpServer {
 public:
  explicit FakeHttpServer(int threads = 8) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // One request a connection, so stopping never waits out an idle keep-alive.
    server_.set_keep_alive_max_count(1);
  }
  ~FakeHttpServer() { Stop(); }
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  httplib::Server& routes() { return server_; }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Releases every held answer and stops; the owner calls it first in its own destructor when
  // its handlers use its members.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string Url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void HoldAnswers() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void ReleaseAnswers() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  // In a handler: counts the request as waiting, then waits while answers are held.
  void WaitWhileHeld() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    released_.wait(lock, [this] { return !held_ || stopping_; });
    --waiting_;
  }
  // Requests waiting in WaitWhileHeld right now.
  int waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  bool stopping_ = false;
  int waiting_ = 0;
};

}  // namespace test
