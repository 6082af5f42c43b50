/*
 * Admits or refuses requests per key with token buckets. No timer refills them: each call adds
 * what the key has earned since its last call, then tries to take one token.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace server {

bool RateLimiter::Allow(const std::string& key) {
  std::int64_t now = clock_.NowMs();
  Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
  std::lock_guard lock(shard.mutex);
  if (shard.buckets.size() > shard.pruneAt) {
    PruneFull(shard, now);
    shard.pruneAt = std::max(kPruneAt, 2 * shard.buckets.size());
  }
  auto [it, fresh] = shard.buckets.try_emplace(key, Bucket{limit_.burst, now});
  Bucket& b = it->second;
  if (!fresh) {
    // At 20 per second and a burst of 60, 0.5 tokens grow to 2.5 in 100 ms, and 1.5 remain after
    // this request. A clock set back earns nothing.
    double elapsed = std::max<std::int64_t>(0, now - b.atMs) / 1000.0;
    b.tokens = std::min(limit_.burst, b.tokens + elapsed * limit_.perSecond);
    b.atMs = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// A bucket that has filled up again says nothing a fresh one would not.
void RateLimiter::PruneFull(Shard& shard, std::int64_t nowMs) const {
  std::erase_if(shard.buckets, [&](const auto& entry) {
    const Bucket& b = entry.second;
    return b.tokens + (nowMs - b.atMs) / 1000.0 * limit_.perSecond >= limit_.burst;
  });
}

}  // namespace server
