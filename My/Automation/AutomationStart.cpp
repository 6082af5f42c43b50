/*
 * Turns the text of a start request into an AutomationStart, or into a sentence that says what is
 * wrong with it. What stands before the first colon picks the kind, and the rest is split at
 * commas where needed and range-checked for that kind. The values gather in a local that is copied
 * out at the very end, so a refused request leaves the caller's value as it was.
 */
#include "My/Automation/AutomationStart.h"

#include <charconv>
#include <vector>

namespace {
// The whole string has to be the number: "40s" stops at the s and is refused, and so is an empty
// string. `out` may already hold the 40 by then, so use it only after true.
bool ToInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// A stage type as a number 1-6 or a letter A-F.
bool ToStageType(const std::string& s, int& out) {
  if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'F') {
    // 'C' gives 67 - 65 + 1 = 3.
    out = s[0] - 'A' + 1;
    return true;
  }
  if (s.size() == 1 && s[0] >= 'a' && s[0] <= 'f') {
    out = s[0] - 'a' + 1;
    return true;
  }
  return ToInt(s, out) && out >= 1 && out <= 6;
}

// Empty pieces are kept, so "C,,200" gives three parts and fails later at the empty number rather
// than at the count.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto comma = s.find(',', start);
    parts.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

}  // namespace

std::string ParseAutomationStart(const std::string& v, AutomationStart& out) {
  const auto colon = v.find(':');
  // Without a colon `rest` must not be cut: npos + 1 wraps to 0 and would return the whole text.
  const std::string kind = v.substr(0, colon), rest = colon == std::string::npos ? "" : v.substr(colon + 1);
  AutomationStart s;
  if (kind == "hoops" && colon == std::string::npos) {
    s.kind = AutomationStart::Kind::Hoops;
  } else if (kind == "course" && colon != std::string::npos) {
    if (!ToInt(rest, s.course) || s.course < 1 || s.course > 4)
      return "--start course:N needs a course from 1 to 4";
    s.kind = AutomationStart::Kind::Course;
  } else if (kind == "training" && colon != std::string::npos) {
    const auto parts = SplitCommas(rest);
    if (parts.size() != 3) return "--start training needs TYPE,LIMIT,BASE, e.g. training:C,40,200";
    if (!ToStageType(parts[0], s.stageType)) return "--start training: the stage type is 1-6 or A-F";
    if (!ToInt(parts[1], s.limitTimeSec) ||
        (s.limitTimeSec != 30 && s.limitTimeSec != 40 && s.limitTimeSec != 50 && s.limitTimeSec != 9999))
      return "--start training: the time limit is 30, 40, 50 or 9999";
    if (!ToInt(parts[2], s.baseScore) || (s.baseScore != 100 && s.baseScore != 200 && s.baseScore != 300))
      return "--start training: the base score is 100, 200 or 300";
    s.kind = AutomationStart::Kind::Training;
  } else if (kind == "custom" && colon != std::string::npos) {
    const auto parts = SplitCommas(rest);
    if (parts.size() != 3) return "--start custom needs three stage types T1,T2,T3, e.g. custom:A,C,F";
    for (int i = 0; i < 3; ++i)
      if (!ToStageType(parts[static_cast<std::size_t>(i)], s.types[i]))
        return "--start custom: a stage type is 1-6 or A-F";
    s.kind = AutomationStart::Kind::Custom;
  } else {
    return "--start takes course:N, training:TYPE,LIMIT,BASE, custom:T1,T2,T3 or hoops";
  }
  out = s;
  return "";
}
