#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

namespace engine {

// The game only ever asks "Japanese or not"; every other language reads as English.
enum class SystemLanguage { English, Japanese };

// Desktop builds are Other; the phone values exist so the game's phone branches build and can be
// exercised by setting them.
enum class RuntimePlatform { Android, IPhonePlayer, Other };

struct ScreenRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the game asks of "the phone" about itself. Detect() reads the machine; the app then
// overrides what its command line says (language, screen size, safe area), so tests and headless
// runs see the same facts every time.
class Device {
 public:
  Device() = default;
  static Device Detect();

  // First non-empty of LC_ALL, LC_MESSAGES, LANG decides; "ja", "ja_JP.UTF-8", "ja-JP" are
  // Japanese, anything else (including unset, "C" and "POSIX") is English.
  static SystemLanguage LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang);
  static SystemLanguage LanguageFromLocaleName(std::string_view locale);
  // "en" or "ja" as given to --lang; nullopt for anything else.
  static std::optional<SystemLanguage> ParseLanguageOption(std::string_view option);

  SystemLanguage language() const { return language_; }
  bool IsJapanese() const { return language_ == SystemLanguage::Japanese; }
  void SetLanguage(SystemLanguage language) { language_ = language; }

  const std::string& operatingSystem() const { return operatingSystem_; }
  void SetOperatingSystem(std::string text) { operatingSystem_ = std::move(text); }
  const std::string& deviceModel() const { return deviceModel_; }
  void SetDeviceModel(std::string model) { deviceModel_ = std::move(model); }
  RuntimePlatform platform() const { return platform_; }
  void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
  const std::string& appVersion() const { return appVersion_; }
  void SetAppVersion(std::string version) { appVersion_ = std::move(version); }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  float dpi() const { return dpi_; }
  void SetDpi(float dpi) { dpi_ = dpi; }
  // The whole screen unless a safe area was set.
  ScreenRect safeArea() const;
  void SetSafeArea(std::optional<ScreenRect> area) { safeArea_ = area; }
  bool hasSafeArea() const { return safeArea_.has_value(); }
  // A new screen size (a resized window): a set safe area keeps its insets from each edge, as a
  // notch and a home bar stay where they are.
  void ResizeScreen(int width, int height);

  // The Japanese culture's month-and-day pattern: "12月18日".
  static std::string FormatMonthDayJapanese(DateTime dateTime);
  // The general short-date / long-time pattern of a culture:
  // Japanese "2026/12/18 9:05:07", English "12/18/2026 9:05:07 AM".
  static std::string FormatGeneral(DateTime dateTime, SystemLanguage language);
  std::string FormatGeneral(DateTime dateTime) const { return FormatGeneral(dateTime, language_); }

  // The version this binary was built as (the CMake project version).
  static std::string BuildVersion();
  // uname: "Linux 6.1.0-13-amd64 x86_64".
  static std::string DetectOperatingSystem();
  // DMI product name, "PC" when the machine does not say.
  static std::string DetectDeviceModel();

 private:
  SystemLanguage language_ = SystemLanguage::English;
  std::string operatingSystem_ = "Linux";
  std::string deviceModel_ = "PC";
  RuntimePlatform platform_ = RuntimePlatform::Other;
  std::string appVersion_ = BuildVersion();
  int screenWidth_ = 720;
  int screenHeight_ = 1280;
  float dpi_ = 96.0f;
  std::optional<ScreenRect> safeArea_;
};

}  // namespace engine
