#pragma once

#include <array>

// The four courses: the stage types (1 = A … 6 = F) of their three stages. Each course adds
// livelier hoops than the one before.
struct CourseData {
  int course;
  std::array<int, 3> stageTypes;
};

inline constexpr std::array<CourseData, 4> Courses{{
    {1, {1, 2, 3}},
    {2, {2, 3, 4}},
    {3, {3, 5, 4}},
    {4, {5, 4, 6}},
}};
