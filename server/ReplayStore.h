#pragma once

#include <cstdint>
#include <string>

#include "server/Storage.h"

namespace server {

class MetricsText;

// The store could not say whether a "rand" is fresh (it is down, or answered an error). The
// store has reported the outage itself, once, so the request is refused as a failed server
// without a log line of its own.
class ReplayStoreDown : public StorageError {
 public:
  using StorageError::StorageError;
};

// Where the server remembers the "rand" of every request that changes something, so that a
// replay within the window is refused. Safe to call from many request threads at once.
class ReplayStore {
 public:
  virtual ~ReplayStore() = default;
  // True when `rand` was not seen in the `windowMs` before nowMs, and remembers it; false for a
  // replay. Throws StorageError (ReplayStoreDown when already reported) when it cannot tell.
  virtual bool Remember(const std::string& rand, std::int64_t nowMs, std::int64_t windowMs) = 0;
  // Forgets what the window has left behind; called in the background once a minute.
  virtual void Prune(std::int64_t nowMs, std::int64_t windowMs) = 0;
  // Its state for the operator's scrape: whether it can be used now.
  virtual void WriteMetrics(MetricsText& out) const = 0;
};

// brondel_replay_store_up{store="KIND"} 1 or 0.
void WriteReplayStoreUp(MetricsText& out, const char* kind, bool up);

// The rands in a table of the server's own database: exact across restarts, and across servers
// sharing that database.
class DatabaseReplayStore final : public ReplayStore {
 public:
  explicit DatabaseReplayStore(Storage& storage) : storage_(storage) {}
  bool Remember(const std::string& rand, std::int64_t nowMs, std::int64_t windowMs) override {
    return storage_.RememberRand(rand, nowMs, nowMs - windowMs);
  }
  void Prune(std::int64_t nowMs, std::int64_t windowMs) override { storage_.PruneRands(nowMs - windowMs); }
  // Its failures are the database's (brondel_storage_errors_total): it is as up as that.
  void WriteMetrics(MetricsText& out) const override { WriteReplayStoreUp(out, "database", true); }

 private:
  Storage& storage_;
};

}  // namespace server
