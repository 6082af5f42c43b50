/*
 * Runs handlers on a fixed set of threads fed from one queue. Add puts a request in the queue, a
 * thread in Work takes it, and Run's answer goes back through the loop's Finished. The mutex
 * guards the queue and the quit flag.
 */
#include "server/HttpWorkers.h"

#include <exception>

#include "server/ErrorLog.h"
#include "server/HttpLoop.h"

namespace server {

void HttpWorkers::Start() {
  for (int i = 0; i < count_; ++i) threads_.emplace_back([this] { Work(); });
}

void HttpWorkers::Stop() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
  // With no threads left to join, the destructor's own Stop does no harm after an explicit one.
  threads_.clear();
}

void HttpWorkers::Add(HttpLoop* loop, std::uint64_t id, HttpRequest request) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({loop, id, std::move(request)});
  }
  ready_.notify_one();
}

std::size_t HttpWorkers::Waiting() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

HttpResponse HttpWorkers::Run(const HttpRequest& request) {
  std::string reason;
  try {
    return handle_(request);
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "an exception that is no std::exception";
  }
  log_.Report(request.method + " " + request.path + " failed", reason);
  HttpResponse response = PlainRefusal(500, "server failure");
  // PlainRefusal asks to hang up, but a failed handler leaves the connection usable.
  response.close = false;
  return response;
}

void HttpWorkers::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      // Reached with an empty queue only when quitting, so jobs still queued are run first.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs with the mutex released, so a slow handler does not hold up Add or the other workers.
    job.loop->Finished(job.id, Run(job.request));
  }
}

}  // namespace server
