#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "server/HttpServer.h"

namespace server {

class ErrorLog;
class HttpLoop;

// The threads that run the handlers for every loop: a request may wait on the database, so it
// must not hold up the loop that read it, and a loop whose requests wait long must not leave
// the other loops' requests without a thread. A handler that throws gets a 500 and its reason
// goes to the log.
class HttpWorkers {
 public:
  HttpWorkers(int count, HttpServer::Handler handle, ErrorLog& log)
      : count_(count < 1 ? 1 : count), handle_(std::move(handle)), log_(log) {}
  ~HttpWorkers() { Stop(); }
  HttpWorkers(const HttpWorkers&) = delete;
  HttpWorkers& operator=(const HttpWorkers&) = delete;

  void Start();
  // Lets the queued requests finish; any thread but a worker.
  void Stop();
  // The answer goes back to connection `id` of `loop`.
  void Add(HttpLoop* loop, std::uint64_t id, HttpRequest request);
  // Requests queued and not yet taken by a worker.
  std::size_t Waiting();

 private:
  struct Job {
    HttpLoop* loop = nullptr;
    std::uint64_t id = 0;
    HttpRequest request;
  };
  void Work();
  HttpResponse Run(const HttpRequest& request);

  const int count_;
  HttpServer::Handler handle_;
  ErrorLog& log_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool quit_ = false;
};

}  // namespace server
