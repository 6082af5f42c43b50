/*
 * Chooses text, size and font once, in Awake; a later change to the fields has no effect on the
 * label.
 */
#include "My/Script/UIParts/TextLocalizer.h"

#include "My/Script/Manager/AppManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

std::string TextLocalizer::WithLineBreaks(const std::string& s) {
  static constexpr std::string_view kMark = "\xE2\x97\x86";  // ◆ in UTF-8
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // Near the end compare sees fewer bytes than the mark has, so it cannot match and the bytes
    // are copied unchanged.
    if (s.compare(i, kMark.size(), kMark) == 0) {
      out += '\n';
      i += kMark.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

void TextLocalizer::Awake() {
  engine::Text* text = GetComponent<engine::Text>();
  if (!text) return;
  if (fontSizeEn <= 0) fontSizeEn = text->fontSize;
  if (fontSizeJp <= 0) fontSizeJp = text->fontSize;
  const bool jp = AppManager::IsJP();
  if (!jp) {
    text->text = WithLineBreaks(sEnglish);
    text->fontSize = fontSizeEn;
  } else if (!sJapanese.empty()) {
    text->text = WithLineBreaks(sJapanese);
    text->fontSize = fontSizeJp;
  }
  const std::string& font = jp ? fontJapanese : fontEnglish;
  if (!font.empty()) text->font = font;
}
