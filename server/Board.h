#pragma once

#include <optional>

namespace server {

// Leaderboard numbers as stored: 0 is the total of all course bests, 1..4 the course bests,
// 10 * course + stage the stage bests, and HOOP-9 has its own number far from the courses.
constexpr int kTotalBoard = 0;
constexpr int kCourseCount = 4;
constexpr int kStagesPerCourse = 3;
constexpr int kHoop9Board = 100;

// Every board has a twin of the scores that a replay of the player's own play reproduced: the
// same numbers beyond this offset, ranked by the same rules (--boards verified shows them).
constexpr int kVerifiedBoardOffset = 1000;
constexpr int VerifiedBoard(int board) { return kVerifiedBoardOffset + board; }

constexpr int CourseBoard(int course) { return course; }
constexpr int StageBoard(int course, int stage) { return 10 * course + stage; }

// The board a (course, stage) pair of a rank request asks for; nullopt when there is none.
inline std::optional<int> BoardFor(int course, int stage) {
  if (course == 0) return stage == 0 ? std::optional<int>(kTotalBoard) : std::nullopt;
  if (course < 1 || course > kCourseCount || stage < 0 || stage > kStagesPerCourse) return std::nullopt;
  return stage == 0 ? CourseBoard(course) : StageBoard(course, stage);
}

}  // namespace server
