#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <string>

// The rank letters from "F" (grade 0) to "SSS" (grade 8), the score each grade starts at in course
// and HOOP-9 play, the rank-bonus levels and the letters' colours. A score gets the highest grade
// whose lower bound it reaches.
namespace RankGrades {
inline constexpr int GradeCount = 9;
inline constexpr std::array<const char*, GradeCount> Letters{"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};
// Grade 0 has no lower bound; these are the bounds of grades 1 to 8.
inline constexpr std::array<int, GradeCount> CourseFrom{0,     3000,  5000,   10000, 15000,
                                                        30000, 50000, 100000, 300000};
inline constexpr std::array<int, GradeCount> HoopsFrom{0, 300, 700, 1500, 3000, 6000, 10000, 30000, 100000};
// Tickets paid for reaching a grade are the difference of two levels, so each level is paid once.
inline constexpr std::array<int, GradeCount> BonusLevel{0, 0, 0, 1, 3, 6, 10, 15, 25};

// Grade of a course total.
int CourseGrade(int totalScore);
// Grade of a HOOP-9 score.
int HoopsGrade(int score);
// "" for a grade outside 0 to 8.
std::string Letter(int grade);
// 0 for a grade outside 0 to 8.
int BonusLevelOf(int grade);
// Tickets due when `reached` is graded against the best grade already paid for.
int BonusTickets(int previousBest, int reached);
// Colour of a grade's letter on the dark-blue result panels; white for a grade outside 0 to 8.
glm::vec4 Color(int grade);
std::array<glm::vec4, GradeCount> ColorTable();
}  // namespace RankGrades
