/*
 * Finds out the machine's language, system name and model, keeps the safe area in step with the
 * screen size and formats dates for the two languages. Detect fills three fields and leaves the
 * others at their defaults. Each detection has a fallback, so a missing variable, file or uname
 * result still gives a usable value.
 */
#include "engine/platform/Device.h"

#include <algorithm>

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifndef BRONDEL_VERSION
// Used when the build defines no version of its own.
#define BRONDEL_VERSION "0.0.0"
#endif

namespace engine {
namespace {

std::string Trim(std::string text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  // Text of nothing but whitespace ends here, so `last` below always finds a character.
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

}  // namespace

Device Device::Detect() {
  Device device;
  device.language_ =
      LanguageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  device.operatingSystem_ = DetectOperatingSystem();
  device.deviceModel_ = DetectDeviceModel();
  return device;
}

// The first variable that is set and not empty decides, even when it is not Japanese: LC_ALL "C"
// with LANG "ja_JP.UTF-8" gives English.
SystemLanguage Device::LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value && *value) return LanguageFromLocaleName(value);
  }
  return SystemLanguage::English;
}

// Case matters here: "JA" reads as English.
SystemLanguage Device::LanguageFromLocaleName(std::string_view locale) {
  if (locale.size() < 2 || locale.substr(0, 2) != "ja") return SystemLanguage::English;
  if (locale.size() == 2) return SystemLanguage::Japanese;
  char next = locale[2];
  // "jam" would be another language; only a separator may follow the code.
  return (next == '_' || next == '-' || next == '.' || next == '@') ? SystemLanguage::Japanese
                                                                    : SystemLanguage::English;
}

std::optional<SystemLanguage> Device::ParseLanguageOption(std::string_view option) {
  if (option == "en") return SystemLanguage::English;
  if (option == "ja") return SystemLanguage::Japanese;
  return std::nullopt;
}

// The fallback is computed on each call, so it follows later changes of the screen size.
ScreenRect Device::safeArea() const {
  if (safeArea_) return *safeArea_;
  return {0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)};
}

// Measures the insets against the old screen size, so the stored size may only change at the end.
// With a height of 1280 and a safe area at y 40 that is 1180 high, the insets are 40 and 60; a new
// height of 1000 leaves 900. The origin stays, and a screen smaller than its insets gives a size
// of 0.
void Device::ResizeScreen(int width, int height) {
  if (safeArea_) {
    const float left = safeArea_->x, bottom = safeArea_->y;
    const float right = static_cast<float>(screenWidth_) - (safeArea_->x + safeArea_->width);
    const float top = static_cast<float>(screenHeight_) - (safeArea_->y + safeArea_->height);
    safeArea_->width = std::max(0.0f, static_cast<float>(width) - left - right);
    safeArea_->height = std::max(0.0f, static_cast<float>(height) - bottom - top);
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

// Neither number is padded: January 5 is "1月5日".
std::string Device::FormatMonthDayJapanese(DateTime dateTime) {
  return std::to_string(dateTime.Month()) + "月" + std::to_string(dateTime.Day()) + "日";
}

std::string Device::FormatGeneral(DateTime dateTime, SystemLanguage language) {
  char text[64];
  if (language == SystemLanguage::Japanese) {
    // ja-JP: yyyy/MM/dd H:mm:ss
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d", dateTime.Year(), dateTime.Month(),
                  dateTime.Day(), dateTime.Hour(), dateTime.Minute(), dateTime.Second());
  } else {
    // en-US: M/d/yyyy h:mm:ss tt
    int hour12 = dateTime.Hour() % 12;
    // Hours 0 and 12 both leave 0 and are shown as 12; hour 13 is shown as 1.
    if (hour12 == 0) hour12 = 12;
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", dateTime.Month(), dateTime.Day(),
                  dateTime.Year(), hour12, dateTime.Minute(), dateTime.Second(),
                  dateTime.Hour() < 12 ? "AM" : "PM");
  }
  return text;
}

std::string Device::BuildVersion() {
  return BRONDEL_VERSION;
}

std::string Device::DetectOperatingSystem() {
  utsname name{};
  if (uname(&name) != 0) return "Linux";
  return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

// An unreadable file and a blank name both end as an empty string, which becomes "PC".
std::string Device::DetectDeviceModel() {
  std::ifstream file("/sys/devices/virtual/dmi/id/product_name");
  std::string model;
  if (file) std::getline(file, model);
  model = Trim(model);
  return model.empty() ? "PC" : model;
}

}  // namespace engine
