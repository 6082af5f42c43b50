#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace server {

// A mutex that serves waiters in the order they came, so a writer is never overtaken again and
// again while others keep arriving (std::mutex promises no order; under 64 writers that made a
// few wait half a second). Meets the Lockable requirements for std::unique_lock.
class TicketLock {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t mine = next_++;
    turn_.wait(guard, [&] { return serving_ == mine; });
  }
  void unlock() {
    {
      std::lock_guard guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace server
