#pragma once

#include <string>

#include "engine/core/Component.h"

// Puts the device language's text, size and font on the Text of its object when it is created.
// "◆" in a text stands for a line break, so one-line layout fields can hold several lines.
class TextLocalizer : public engine::Component {
 public:
  std::string sEnglish;
  std::string sJapanese;
  std::string fontEnglish;  // "" keeps the layout's font
  std::string fontJapanese;
  int fontSizeEn = 0;  // 0 or less keeps the layout's size
  int fontSizeJp = 0;

  void Awake() override;

  static std::string WithLineBreaks(const std::string& s);
};
