/*
 * Decides a result's ways on, its bonus and its review from the arguments alone, without keeping
 * state.
 */
#include "My/Script/Controller/ResultRules.h"

ResultWays DecideResultWays(const ResultSituation& s) {
  ResultWays w;
  w.backTitle = !s.completed || s.stage == 3 || s.training;
  w.lb = !s.completed;
  w.next = s.completed;
  if (s.stage == 3) {
    w.lb = true;
    w.next = false;
  }
  w.share = s.stage == 3;
  if (s.training) w.lb = w.next = w.share = false;
  if (s.custom) {
    // A custom course has no leaderboard, but where it would have shown, the course has ended.
    if (w.lb) w.endsCourse = true;
    w.lb = false;
  }
  // Copied after training and custom courses have cleared lb: a custom course failed at stage 2
  // ends the course but shows no rank.
  w.showsRank = w.lb;
  if (w.showsRank || s.training) w.endsCourse = true;
  w.retryThisStage = !s.training && !s.custom && s.stage == 2;
  return w;
}

bool RankBonusDue(const ResultSituation& s, int numOfRankBonus) {
  return numOfRankBonus > 0 && s.stage == 3;
}

bool StoreReviewDue(const ResultSituation& s, int shownReviewCourseNumber, int currentCourse, int grade) {
  // Strict, so a course already asked about, or an earlier one, does not ask again.
  return s.stage == 3 && shownReviewCourseNumber < currentCourse && grade >= 5;
}
