// The frame-statistics summary: nearest-rank percentiles and frames over the budget.
#include <gtest/gtest.h>

#include <vector>

#include "app/FrameStats.h"

// Feeds lists of frame times in milliseconds to app::Summarise and compares the summary with
// values worked out by hand.
TEST(FrameSummary, PercentilesAreNearestRankAndTheBudgetIsExclusive) {
  struct Case {
    std::vector<double> wall;
    double p50, p95, p99, max;
    std::size_t over;
  };
  std::vector<double> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(i);
  // For {5, 1, 3}, half of three is 1.5, rounded up to the second smallest, 3; 95% is 2.85,
  // rounded up to the third, 5.
  const Case cases[] = {
      {{}, 0, 0, 0, 0, 0},
      {{40}, 40, 40, 40, 40, 1},
      {{5, 1, 3}, 3, 5, 5, 5, 0},
      {hundred, 50, 95, 99, 100, 67},             // 34..100 are over 33.33
      {{33.0, 33.4, 10, 10}, 10, 33.4, 33.4, 33.4, 1},  // just inside and just over
  };
  for (const Case& c : cases) {
    const app::FrameSummary s = app::Summarise(c.wall, 1000.0 / 30.0);
    EXPECT_EQ(s.frames, c.wall.size());
    EXPECT_DOUBLE_EQ(s.p50, c.p50);
    EXPECT_DOUBLE_EQ(s.p95, c.p95);
    EXPECT_DOUBLE_EQ(s.p99, c.p99);
    EXPECT_DOUBLE_EQ(s.max, c.max);
    EXPECT_EQ(s.overBudget, c.over) << c.wall.size();
  }
}
