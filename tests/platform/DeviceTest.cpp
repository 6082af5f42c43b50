/*
 * Checks how the program learns about its surroundings: language from locale settings or an
 * option, platform facts, the usable screen area and date text in two languages. The language and
 * date functions take their input as arguments, so those tests use tables and leave the
 * environment alone. The other tests build a Device and read it back.
 */
#include <gtest/gtest.h>

#include "engine/platform/Device.h"

namespace engine {
namespace {

TEST(DeviceTest, LanguageFollowsLocalePrecedence) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    SystemLanguage expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", SystemLanguage::Japanese},
      {nullptr, nullptr, "ja", SystemLanguage::Japanese},
      {nullptr, nullptr, "ja-JP", SystemLanguage::Japanese},
      {nullptr, nullptr, "en_US.UTF-8", SystemLanguage::English},
      {nullptr, nullptr, "fr_FR.UTF-8", SystemLanguage::English},
      {nullptr, nullptr, "jam_JM", SystemLanguage::English},  // another language beginning "ja"
      {nullptr, nullptr, "C", SystemLanguage::English},
      {nullptr, nullptr, nullptr, SystemLanguage::English},
      {"en_US.UTF-8", nullptr, "ja_JP.UTF-8", SystemLanguage::English},  // LC_ALL wins
      {"", "ja_JP.UTF-8", "en_US.UTF-8", SystemLanguage::Japanese},      // empty means unset
      {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", SystemLanguage::English},
  };
  for (const auto& c : cases) {
    // The first value that is neither null nor empty decides, even against a later one: en_GB in
    // the second place beats ja_JP in the third. The language code must also end where "ja" ends,
    // which is why "jam_JM" gives English. The message below prints "-" for null, since streaming
    // a null char pointer is undefined.
    EXPECT_EQ(Device::LanguageFromEnvironment(c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(DeviceTest, LanguageOptionOverridesDetection) {
  EXPECT_EQ(Device::ParseLanguageOption("ja"), SystemLanguage::Japanese);
  EXPECT_EQ(Device::ParseLanguageOption("en"), SystemLanguage::English);
  // An unknown option gives no value instead of falling back to English, so a caller can tell it
  // from "en".
  EXPECT_EQ(Device::ParseLanguageOption("de"), std::nullopt);
  Device device = Device::Detect();
  device.SetLanguage(SystemLanguage::Japanese);
  EXPECT_TRUE(device.IsJapanese());
}

TEST(DeviceTest, DetectedFactsAreFilled) {
  Device device = Device::Detect();
  EXPECT_EQ(device.platform(), RuntimePlatform::Other);
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(device.operatingSystem().rfind("Linux", 0), 0u) << device.operatingSystem();
  EXPECT_FALSE(device.deviceModel().empty());
  EXPECT_FALSE(device.appVersion().empty());
  EXPECT_NE(device.appVersion(), "0.0.0");  // the project version made it into the build
}

TEST(DeviceTest, SafeAreaIsWholeScreenUntilSet) {
  Device device;
  device.SetScreenSize(1080, 1920);
  // The extra parentheses keep the commas inside the braces from being taken as macro argument
  // separators.
  EXPECT_EQ(device.safeArea(), (ScreenRect{0, 0, 1080, 1920}));
  device.SetSafeArea(ScreenRect{0, 100, 1080, 1700});
  EXPECT_EQ(device.safeArea(), (ScreenRect{0, 100, 1080, 1700}));
  // Clearing the area returns to following the screen: the size set afterwards, 720 by 1280, must
  // show up and not the earlier 1080 by 1920.
  device.SetSafeArea(std::nullopt);
  device.SetScreenSize(720, 1280);
  EXPECT_EQ(device.safeArea(), (ScreenRect{0, 0, 720, 1280}));
}

TEST(DeviceTest, DateFormatsOfBothCultures) {
  struct Case {
    DateTime when;
    const char* monthDayJa;
    const char* generalJa;
    const char* generalEn;
  };
  const Case cases[] = {
      {DateTime::FromCivil(2026, 12, 18, 9, 5, 7), "12月18日", "2026/12/18 9:05:07", "12/18/2026 9:05:07 AM"},
      {DateTime::FromCivil(2026, 1, 5, 0, 0, 9), "1月5日", "2026/01/05 0:00:09", "1/5/2026 12:00:09 AM"},
      {DateTime::FromCivil(2026, 7, 4, 12, 30, 0), "7月4日", "2026/07/04 12:30:00", "7/4/2026 12:30:00 PM"},
      {DateTime::FromCivil(2026, 7, 4, 23, 59, 59), "7月4日", "2026/07/04 23:59:59", "7/4/2026 11:59:59 PM"},
  };
  // Japanese text uses a 24-hour clock and pads month and day but not the hour, as in "2026/01/05
  // 0:00:09". English pads neither month nor day and uses a 12-hour clock, where hour 0 becomes 12
  // AM and hour 12 stays 12 PM.
  for (const auto& c : cases) {
    EXPECT_EQ(Device::FormatMonthDayJapanese(c.when), c.monthDayJa);
    EXPECT_EQ(Device::FormatGeneral(c.when, SystemLanguage::Japanese), c.generalJa);
    EXPECT_EQ(Device::FormatGeneral(c.when, SystemLanguage::English), c.generalEn);
  }
}

}  // namespace
}  // namespace engine
