// The ticket wallet and the time gift's timer and texts.
#include <cstdio>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/Manager/WebConfig.h"
#include "engine/core/Engine.h"
#include "engine/platform/PlatformServices.h"

namespace K = StoredKeys;

namespace {
engine::PrefsStore& Prefs() {
  return engine::PlatformServices::Current()->prefs;
}
engine::DateTime LocalNow() {
  return engine::Engine::Current().clock().LocalNow();
}
}  // namespace

// A negative amount is ignored, so this cannot be used to spend; 0 still writes and flushes.
void DataManager::AddTicketFree(int n) {
  if (n < 0) return;
  numOfTicketFree += n;
  Prefs().SetInt(K::NumOfTicketFree, numOfTicketFree);
  SaveDataToDisk();
}

// Does not check the balance itself: go through IsEnoughTickets, which refuses before the count
// could drop below zero.
void DataManager::UseTicket(int n, int /*kind*/) {
  numOfTicketFree -= n;
  Prefs().SetInt(K::NumOfTicketFree, numOfTicketFree);
  SaveDataToDisk();
}

// With use false this only asks; with use true it checks and spends in one call. A balance equal
// to the price is enough, so 1 ticket pays a price of 1 and leaves 0.
bool DataManager::IsEnoughTickets(int price, bool use, int kind) {
  if (numOfTicketFree < price) return false;
  if (use) UseTicket(price, kind);
  return true;
}

DataManager::StageRetryPayment DataManager::PayForStageRetry() {
  // The limit is tested before the payment, so a refused retry costs nothing. With MaxRetry at 5,
  // a count of 4 may still pay and 5 may not. The count itself is not raised here.
  if (numOfRetry >= MaxRetry) return StageRetryPayment::AtLimit;
  return IsEnoughTickets(1, true, 0) ? StageRetryPayment::Paid : StageRetryPayment::NoTicket;
}

// Adds dif to the text only, so a balance before or after a change can be shown without touching
// the wallet.
std::string DataManager::GetNumOfTicketsFormattedString(int dif) const {
  return std::to_string(numOfTicketFree + dif);
}

int DataManager::GiftIntervalMinutes() {
  const AppManager* app = AppManager::Instance();
  const int configured = app && app->WebConfig() ? app->WebConfig()->GetRewardGiftTimeMin() : 0;
  // 0 stands for "not configured", whether the application, its configuration or the value is
  // missing.
  return configured != 0 ? configured : 30;
}

std::string DataManager::TimeStringOfGiftTimeLeft(bool& isPassed) const {
  const std::int64_t left = dtGiftTime.ticks - LocalNow().ticks;
  // The exact opening moment already counts as open.
  if (left <= 0) {
    isPassed = true;
    return AppManager::IsJP() ? "プレゼント" : "gift";
  }
  isPassed = false;
  // Whole hours are left out: the gift interval is meant to stay under an hour.
  const std::int64_t totalSeconds = left / engine::DateTime::TicksPerSecond;
  char text[16];
  // 754 seconds left shows as "12:34". Fractions of a second were cut off above, so the last
  // second reads "00:00" while isPassed is still false.
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(totalSeconds / 60 % 60),
                static_cast<int>(totalSeconds % 60));
  return text;
}

std::string DataManager::GetGiftOpenDateTimeString() const {
  if (AppManager::IsJP()) {
    char time[64];
    std::snprintf(time, sizeof time, " %02d時%02d分%02d秒 までお待ちください。", dtGiftTime.Hour(),
                  dtGiftTime.Minute(), dtGiftTime.Second());
    return engine::Device::FormatMonthDayJapanese(dtGiftTime) + time;
  }
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  // Without a platform there is no device language to ask for, so the date falls back to the
  // English form.
  const engine::SystemLanguage language =
      platform ? platform->device.language() : engine::SystemLanguage::English;
  return "Please wait until " + engine::Device::FormatGeneral(dtGiftTime, language) + ".";
}
