#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/Clock.h"

namespace server {

struct RateLimit {
  double perSecond = 20;
  double burst = 60;
};

// Token buckets per key (an address, a user id). A player's game sends a handful of requests
// per screen; the limits only stop floods.
class RateLimiter {
 public:
  RateLimiter(const Clock& clock, RateLimit limit) : clock_(clock), limit_(limit) {}
  bool Allow(const std::string& key);

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t atMs = 0;
  };
  // The keys spread over shards with a lock and a map each: requests for different players
  // seldom wait for each other, and clearing out the buckets that filled up again scans one
  // shard, not every key at once.
  static constexpr std::size_t kShards = 16;
  static constexpr std::size_t kPruneAt = 100'000 / kShards;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    // Past this size the full buckets go; when most are not full, it doubles, so that a shard
    // of many live keys is not scanned again on every request.
    std::size_t pruneAt = kPruneAt;
  };
  void PruneFull(Shard& shard, std::int64_t nowMs) const;

  const Clock& clock_;
  RateLimit limit_;
  std::array<Shard, kShards> shards_;
};

}  // namespace server
