// Token buckets per key, on the manual clock.
#include "server/RateLimiter.h"

#include <gtest/gtest.h>

namespace server::test {
namespace {

int Allowed(RateLimiter& limiter, const std::string& key, int tries) {
  int allowed = 0;
  for (int i = 0; i < tries; ++i) allowed += limiter.Allow(key);
  return allowed;
}

TEST(RateLimiter, ABurstThenTheRateForEachKeyOnItsOwn) {
  ManualClock clock;
  RateLimiter limiter(clock, {2, 5});
  EXPECT_EQ(Allowed(limiter, "a", 8), 5);
  EXPECT_EQ(Allowed(limiter, "b", 8), 5) << "another key has a bucket of its own";
  clock.AdvanceMs(1500);  // three tokens back
  EXPECT_EQ(Allowed(limiter, "a", 8), 3);
  clock.AdvanceMs(60'000);  // never more than the burst
  EXPECT_EQ(Allowed(limiter, "a", 8), 5);
}

TEST(RateLimiter, AFloodOfOtherKeysNeitherFreesALimitedKeyNorForgetsTheLiveOnes) {
  ManualClock clock;
  RateLimiter limiter(clock, {0.001, 3});
  EXPECT_EQ(Allowed(limiter, "victim", 5), 3);
  // Far more keys than are kept before the full buckets are cleared out; none refills.
  for (int i = 0; i < 250'000; ++i) limiter.Allow("player-" + std::to_string(i));
  EXPECT_FALSE(limiter.Allow("victim"));
  EXPECT_EQ(Allowed(limiter, "player-7", 3), 2) << "its first request was remembered";
  // Once they have filled up again they may go, and come back as fresh buckets.
  clock.AdvanceMs(3'600'000);
  for (int i = 250'000; i < 500'000; ++i) limiter.Allow("player-" + std::to_string(i));
  EXPECT_EQ(Allowed(limiter, "victim", 5), 3);
}

}  // namespace
}  // namespace server::test
