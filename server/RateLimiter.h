#pragma once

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
  void PruneFull(std::int64_t nowMs);

  const Clock& clock_;
  RateLimit limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
