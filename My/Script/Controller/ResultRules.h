#pragma once

// The rules of a course or training stage's result, apart from the panel that shows them: which
// ways on it offers, whether the course ends here, and what the records owe.
struct ResultSituation {
  int stage = 1;  // 1 … 3
  bool training = false;
  bool custom = false;  // a custom course from the training dialog
  bool completed = false;
};

struct ResultWays {
  bool backTitle = false;
  bool lb = false;  // the leaderboard button
  bool next = false;
  bool share = false;
  bool retryThisStage = false;  // the stage replay for a ticket
  // The grade (and its bonus) is shown: where the leaderboard button is.
  bool showsRank = false;
  // This showing ends the course: the last stage, a failed stage, a custom course where its
  // leaderboard would have been, or a training stage.
  bool endsCourse = false;
};

ResultWays DecideResultWays(const ResultSituation& s);

// The grade's tickets are owed at the end of a course whose grade beats the best one before.
bool RankBonusDue(const ResultSituation& s, int numOfRankBonus);

// The review is asked for once per course, the first time it ends with a new best and a grade of
// at least 5 (S).
bool StoreReviewDue(const ResultSituation& s, int shownReviewCourseNumber, int currentCourse, int grade);
