// The result's ways on, read straight from the rules: what a player is offered at the end of each
// kind of stage, and whether the course has ended there.
#include <gtest/gtest.h>

#include "My/Script/Controller/ResultRules.h"

// A situation reads stage, training, custom, cleared, and the expected flags follow in field
// order. Two patterns hold in all ten rows: next is the opposite of endsCourse, and lb goes with
// showsRank. Retrying the stage is offered on stage 2 of a numbered course, cleared or failed.
TEST(ResultRules, EveryEndingOffersItsWaysOnAndEndsTheCourseWhereItShould) {
  const struct {
    const char* name;
    ResultSituation s;
    bool backTitle, lb, next, share, retryThisStage, showsRank, endsCourse;
  } cases[] = {
      {"course stage 1 cleared", {1, false, false, true}, false, false, true, false, false, false, false},
      {"course stage 2 cleared", {2, false, false, true}, false, false, true, false, true, false, false},
      {"course stage 2 failed", {2, false, false, false}, true, true, false, false, true, true, true},
      {"course stage 3 cleared", {3, false, false, true}, true, true, false, true, false, true, true},
      {"course stage 3 failed", {3, false, false, false}, true, true, false, true, false, true, true},
      {"custom stage 1 cleared", {1, false, true, true}, false, false, true, false, false, false, false},
      {"custom stage 2 failed", {2, false, true, false}, true, false, false, false, false, false, true},
      {"custom stage 3 cleared", {3, false, true, true}, true, false, false, true, false, false, true},
      {"training cleared", {1, true, false, true}, true, false, false, false, false, false, true},
      {"training failed", {1, true, false, false}, true, false, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    const ResultWays w = DecideResultWays(c.s);
    EXPECT_EQ(w.backTitle, c.backTitle) << c.name;
    EXPECT_EQ(w.lb, c.lb) << c.name;
    EXPECT_EQ(w.next, c.next) << c.name;
    EXPECT_EQ(w.share, c.share) << c.name;
    EXPECT_EQ(w.retryThisStage, c.retryThisStage) << c.name;
    EXPECT_EQ(w.showsRank, c.showsRank) << c.name;
    EXPECT_EQ(w.endsCourse, c.endsCourse) << c.name;
  }
}

// A failed stage 2 ends its course too, by the table above, yet it owes neither bonus nor review:
// both need the final stage.
TEST(ResultRules, TheBonusAndTheReviewAreOwedOnlyAtTheEndOfACourse) {
  const ResultSituation last{3, false, false, true}, second{2, false, false, false};
  // The number is the bonus in question, so with 0 there is nothing to pay even after the final
  // stage.
  EXPECT_TRUE(RankBonusDue(last, 2));
  EXPECT_FALSE(RankBonusDue(last, 0));
  EXPECT_FALSE(RankBonusDue(second, 2));
  // The review is due when the second and third arguments differ and the last is at least 5. The
  // final check passes 7 and is still refused because of its stage.
  EXPECT_TRUE(StoreReviewDue(last, 1, 2, 5));
  EXPECT_FALSE(StoreReviewDue(last, 2, 2, 5));  // asked for this course already
  EXPECT_FALSE(StoreReviewDue(last, 1, 2, 4));  // below S
  EXPECT_FALSE(StoreReviewDue(second, 1, 2, 7));
}
