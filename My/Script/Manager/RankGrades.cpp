#include "My/Script/Manager/RankGrades.h"

namespace RankGrades {
namespace {
bool InRange(int grade) {
  return grade >= 0 && grade < GradeCount;
}

int GradeFor(const std::array<int, GradeCount>& from, int score) {
  int grade = 0;
  for (int g = 1; g < GradeCount; ++g)
    if (score >= from[g]) grade = g;
  return grade;
}

// Dull for the low grades so that a good letter stands out; the top three glow warm on the
// dark-blue panels, "SSS" the brightest gold with a touch of rose.
constexpr std::array<glm::vec4, GradeCount> Colors{
    glm::vec4{0.56f, 0.58f, 0.62f, 1.0f},  // F   dull grey
    glm::vec4{0.66f, 0.56f, 0.44f, 1.0f},  // E   bronze-brown
    glm::vec4{0.47f, 0.78f, 0.55f, 1.0f},  // D   sage green
    glm::vec4{0.35f, 0.80f, 0.95f, 1.0f},  // C   sky blue
    glm::vec4{0.62f, 0.58f, 1.00f, 1.0f},  // B   lavender
    glm::vec4{1.00f, 0.50f, 0.78f, 1.0f},  // A   pink
    glm::vec4{1.00f, 0.60f, 0.22f, 1.0f},  // S   orange
    glm::vec4{1.00f, 0.86f, 0.30f, 1.0f},  // SS  gold
    glm::vec4{1.00f, 0.95f, 0.62f, 1.0f},  // SSS pale shining gold
};
}  // namespace

int CourseGrade(int totalScore) {
  return GradeFor(CourseFrom, totalScore);
}
int HoopsGrade(int score) {
  return GradeFor(HoopsFrom, score);
}
std::string Letter(int grade) {
  return InRange(grade) ? Letters[grade] : "";
}
int BonusLevelOf(int grade) {
  return InRange(grade) ? BonusLevel[grade] : 0;
}

int BonusTickets(int previousBest, int reached) {
  if (previousBest >= reached) return 0;
  return BonusLevelOf(reached) - BonusLevelOf(previousBest);
}

glm::vec4 Color(int grade) {
  return InRange(grade) ? Colors[grade] : glm::vec4{1.0f};
}
std::array<glm::vec4, GradeCount> ColorTable() {
  return Colors;
}
}  // namespace RankGrades
