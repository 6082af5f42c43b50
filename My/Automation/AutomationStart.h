#pragma once

#include <array>
#include <string>

// What an unattended run plays once the title is up.
struct AutomationStart {
  enum class Kind { None, Course, Training, Custom, Hoops };
  Kind kind = Kind::None;
  int course = 0;              // Course: 1 … 4
  int stageType = 0;           // Training: 1 … 6
  int limitTimeSec = 0;        // Training: one of the offered time limits
  int baseScore = 0;           // Training: one of the offered base scores
  std::array<int, 3> types{};  // Custom: three stage types 1 … 6
};

// Reads "course:N", "training:TYPE,LIMIT,BASE", "custom:T1,T2,T3" or "hoops" (types 1-6 or A-F);
// returns what is wrong with it, or "" when `out` was filled.
std::string ParseAutomationStart(const std::string& text, AutomationStart& out);
