#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/SqlConnection.h"

namespace server {

// The database sessions requests share: a thread leases one for a statement or a transaction
// and gives it back. A thread that pinned one (a read snapshot) gets that one for every lease
// until it unpins, so all its reads see the same state.
class SqlSessionPool {
 public:
  explicit SqlSessionPool(std::vector<std::unique_ptr<SqlConnection>> sessions);
  SqlSessionPool(const SqlSessionPool&) = delete;
  SqlSessionPool& operator=(const SqlSessionPool&) = delete;

  std::size_t size() const { return sessions_.size(); }
  // Takes one session out of the pool for good (the SQLite writer's own).
  SqlConnection* TakeForGood();

  // A session for the scope: the thread's pinned one, or one from the pool (waiting for one).
  class Lease {
   public:
    explicit Lease(SqlSessionPool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlConnection& operator*() const { return *session_; }
    SqlConnection* operator->() const { return session_; }

   private:
    SqlSessionPool& pool_;
    SqlConnection* session_ = nullptr;
    bool owned_ = false;
  };

  // Leases of this thread get `session` (held by a lease of its own) until Unpin.
  void Pin(SqlConnection& session);
  void Unpin();
  bool PinnedHere() const;

 private:
  SqlConnection* Acquire();
  void Release(SqlConnection* session);

  std::vector<std::unique_ptr<SqlConnection>> sessions_;
  std::vector<SqlConnection*> idle_;
  std::mutex mutex_;
  std::condition_variable available_;
};

}  // namespace server
