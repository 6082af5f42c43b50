/*
 * Hands out sessions from an idle list under a mutex, with a thread-local pin that Lease looks at
 * first. The pool owns the sessions throughout; the idle list and leases hold plain pointers.
 */
#include "server/SqlSessionPool.h"

#include "server/Storage.h"

namespace server {
namespace {

// A session pinned by a read snapshot for the leases of this thread.
struct Pinned {
  const SqlSessionPool* pool = nullptr;
  SqlConnection* session = nullptr;
};
// One per thread for all pools, so each use compares the pool, and a second pin replaces the
// first.
thread_local Pinned tPinned;

}  // namespace

SqlSessionPool::SqlSessionPool(std::vector<std::unique_ptr<SqlConnection>> sessions)
    : sessions_(std::move(sessions)) {
  if (sessions_.empty()) throw StorageError("no database sessions");
  for (auto& s : sessions_) idle_.push_back(s.get());
}

// Does not wait, so a session must be idle. size() still counts the one taken.
SqlConnection* SqlSessionPool::TakeForGood() {
  std::lock_guard lock(mutex_);
  SqlConnection* session = idle_.back();
  idle_.pop_back();
  return session;
}

SqlConnection* SqlSessionPool::Acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty(); });
  SqlConnection* session = idle_.back();
  idle_.pop_back();
  return session;
}

void SqlSessionPool::Release(SqlConnection* session) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(session);
  }
  available_.notify_one();
}

void SqlSessionPool::Pin(SqlConnection& session) {
  tPinned = {this, &session};
}

void SqlSessionPool::Unpin() {
  if (tPinned.pool == this) tPinned = {};
}

bool SqlSessionPool::PinnedHere() const {
  return tPinned.pool == this;
}

SqlSessionPool::Lease::Lease(SqlSessionPool& pool) : pool_(pool) {
  if (tPinned.pool == &pool) {
    session_ = tPinned.session;
  } else {
    session_ = pool.Acquire();
    owned_ = true;
  }
}

SqlSessionPool::Lease::~Lease() {
  // A pinned session goes back through the lease that acquired it, not through this one.
  if (owned_) pool_.Release(session_);
}

}  // namespace server
