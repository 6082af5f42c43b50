/*
 * Holds the player's progress, options and counters in fields and mirrors them in the preferences
 * store. The first instance to awake becomes the shared one; it loads every value once, after
 * carrying over legacy data if needed, and from then on setters write the field and the store
 * together. Reaching the disk is a separate step, SaveDataToDisk, which a few methods take
 * themselves. InitializeData puts progress and options back to their starting values and, for a
 * known user, also sends requests to the server.
 */
#include "My/Script/Manager/DataManager.h"

#include <charconv>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/PlatformServices.h"

namespace K = StoredKeys;

namespace {
// Null before the first Awake and again after the owning object is destroyed, so callers of
// Instance have to expect null.
DataManager* instance = nullptr;

// Platform services must exist before anything here touches the store, since the pointer is used
// without a test.
engine::PrefsStore& Prefs() {
  return engine::PlatformServices::Current()->prefs;
}
engine::DateTime LocalNow() {
  return engine::Engine::Current().clock().LocalNow();
}
int IntOr(std::string_view key, int fallback) {
  return Prefs().GetInt(key, fallback);
}
// Switches are on only when stored as exactly 1.
bool Switch(std::string_view key, bool fallback) {
  // A stored 2 reads as off even when the fallback is true; the fallback counts only while the key
  // is absent.
  return Prefs().GetInt(key, fallback ? 1 : 0) == 1;
}
void WriteSwitch(std::string_view key, bool on) {
  Prefs().SetInt(key, on ? 1 : 0);
}
}  // namespace

DataManager* DataManager::Instance() {
  return instance;
}

void DataManager::Awake() {
  // A second copy, for instance from a scene loaded again, destroys itself and returns before it
  // can reload data or replace the live instance.
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  LogMng = GetComponent<LogManager>();
  ResetData();
  LoadData();
  if (LogMng) LogMng->CreateLogDataTables();
}

void DataManager::OnDestroy() {
  // The duplicate destroyed in Awake gets this call too; without the comparison it would clear the
  // pointer to the live instance.
  if (instance == this) instance = nullptr;
}

// Writes to the store only and sets no fields, so it has to run before LoadData reads these keys.
void DataManager::Migrate(int runCounter) {
  const engine::LegacyPrefs& old = engine::PlatformServices::Current()->legacyPrefs;
  const int soundOff = old.GetInt(K::Legacy::SoundOff, 0);
  const int stageAppeared = old.GetInt(K::Legacy::StageAppeared, 0);
  const int wallFloorPtn = old.GetInt(K::Legacy::WallFloorPtn, 0);
  // The old setting was a switch and the new one is a volume: any non-zero value becomes 0,
  // otherwise 0.7 is used.
  Prefs().SetFloat(K::SEVolume, soundOff != 0 ? 0.0f : 0.7f);
  Prefs().SetInt(K::AppearedStageType, stageAppeared);
  Prefs().SetInt(K::PlayCnt, runCounter);
  Prefs().SetInt(K::WallMaterialFlag, wallFloorPtn);

  // "1200,abc" → 1200, 0, -1, -1: a missing piece is no best, a piece that is not a number is 0.
  const std::string bests = Prefs().GetString(K::CourseBestScores, "-1,-1,-1,-1");
  std::vector<std::string> pieces;
  // The last piece has no comma after it and ends the loop. An empty string still yields one empty
  // piece, so course 1 would get 0 and the others -1.
  for (std::size_t start = 0;;) {
    const auto comma = bests.find(',', start);
    pieces.push_back(bests.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (int c = 1; c <= 4; ++c) {
    int value = -1;
    if (c <= static_cast<int>(pieces.size())) {
      const std::string& p = pieces[c - 1];
      value = 0;
      int parsed = 0;
      auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), parsed);
      // The whole piece must be a number. "12a" parses as 12 but stops before the end, so it gives
      // 0, as do a leading space, a plus sign and a number too large for int.
      if (!p.empty() && ec == std::errc() && end == p.data() + p.size()) value = parsed;
    }
    Prefs().SetInt(K::CourseBest(c), value);
  }
  // This mark keeps later runs from migrating again, which would overwrite newer progress with the
  // legacy values.
  Prefs().SetInt(K::IsMigratedVer3, 1);
}

void DataManager::LoadData() {
  const int migrated = Prefs().GetInt(K::IsMigratedVer3, 0);
  // The fallback -1 means there is no legacy counter, hence nothing to migrate. A counter of 0 is
  // still a legacy player and is migrated.
  const int runCounter = engine::PlatformServices::Current()->legacyPrefs.GetInt(K::Legacy::RunCounter, -1);
  PlayCnt = runCounter;
  if (migrated == 0 && runCounter >= 0) Migrate(runCounter);

  AppSVURL = Prefs().GetString(K::AppSVURL, BuildSettings::Current().DefaultAppSVURL);
  UserID = Prefs().GetString(K::UserID, "");
  UserSecret = Prefs().GetString(K::UserSecret, "");
  // After a migration this reads back the run counter that Migrate has just stored.
  PlayCnt = IntOr(K::PlayCnt, 0);
  BannerCount = IntOr(K::BannerCount, 0);
  RectCount = IntOr(K::RectCount, 0);
  InsteCount = IntOr(K::InsteCount, 0);
  appearedStageType = IntOr(K::AppearedStageType, 0);
  WallMaterialFlag = IntOr(K::WallMaterialFlag, 0);
  SEVolume = Prefs().GetFloat(K::SEVolume, 0.7f);
  BGMVolume = Prefs().GetFloat(K::BGMVolume, 0.5f);
  AdsRewardOn = Switch(K::AdsRewardOn, true);
  LastSelectedRankingTabIndex = IntOr(K::LastSelectedRankingTabIndex, 0);
  LastSelectedRanking100orMe = IntOr(K::LastSelectedRanking100orMe, 1);
  LastSelectedTrainingTabIndex = IntOr(K::LastSelectedTrainingTabIndex, 0);
  LastSelectedTimeLimitIndex = IntOr(K::LastSelectedTimeLimitIndex, 0);
  LastSelectedBaseScoreIndex = IntOr(K::LastSelectedBaseScoreIndex, 0);
  LastSelectedStageTypeIndex = IntOr(K::LastSelectedStageTypeIndex, 0);
  LastCustomStage1Index = IntOr(K::LastCustomStage1Index, 0);
  LastCustomStage2Index = IntOr(K::LastCustomStage2Index, 0);
  LastCustomStage3Index = IntOr(K::LastCustomStage3Index, 0);
  SwitchOnOffHelp = Switch(K::SwitchOnOffHelp, true);
  TutoSwitchOnOff = Switch(K::TutoSwitchOnOff, true);
  IsFirstTuto = Switch(K::IsFirstTuto, true);
  ShownReviewCourseNumber = IntOr(K::ShownReviewCourseNumber, 0);
  ShownReviewHoop9Rank = IntOr(K::ShownReviewHoop9Rank, 3);
  numOfTicketFree = IntOr(K::NumOfTicketFree, 10);

  // Zero stands for "no time saved yet". In that case the first gift is set five minutes from now
  // and written at once, so a restart does not begin the wait again.
  if (const std::int64_t gift = Prefs().GetLong(K::DtGiftTime, 0); gift != 0) {
    dtGiftTime = {gift};
  } else {
    SaveDtGiftTime(5);
  }
  if (const std::int64_t review = Prefs().GetLong(K::DtStoreReview, 0); review != 0) {
    dtStoreReview = {review};
  } else {
    // The first review time lies half an hour ahead, for the same reason saved immediately.
    SaveDtStoreReviewTime(0.5);
  }
  CountAdReward = IntOr(K::CountAdReward, 0);

  dicCourseBestScore.clear();
  dicCourseBestRank.clear();
  dicStageBestScore.clear();
  // Course keys are "1" to "4" and stage keys join course and stage, so course 2, stage 3 is
  // "2_3". A best score of -1 means none yet, which keeps it apart from a real score of 0; a
  // missing rank is 0.
  for (int c = 1; c <= 4; ++c) {
    const std::string key = std::to_string(c);
    dicCourseBestScore[key] = IntOr(K::CourseBest(c), -1);
    dicCourseBestRank[key] = IntOr(K::CourseBestRank(c), 0);
    for (int s = 1; s <= 3; ++s)
      dicStageBestScore[key + "_" + std::to_string(s)] = IntOr(K::StageBest(c, s), -1);
  }
  // Unlike other switches any non-zero value counts; a player who never played has seen it.
  IsNewMarkEndMultiHoopsMenu = Prefs().GetInt(K::IsNewMarkEndMultiHoopsMenu, 0) != 0 || PlayCnt == 0;
}

void DataManager::SaveDataToDisk() {
  // In this class only the user secret and the two date savers call this on their own. After any
  // other setter, a caller that needs the values on disk at a given moment calls it.
  Prefs().Save();
}

void DataManager::SetUserID(const std::string& uid) {
  UserID = uid;
  Prefs().SetString(K::UserID, uid);
}

void DataManager::SetAndSaveUserSecret(const std::string& secret) {
  UserSecret = secret;
  Prefs().SetString(K::UserSecret, secret);
  SaveDataToDisk();
}

void DataManager::AddPlayCnt() {
  ++PlayCnt;
  Prefs().SetInt(K::PlayCnt, PlayCnt);
}

void DataManager::SetAndSaveSEVolume(float volume) {
  SEVolume = volume;
  Prefs().SetFloat(K::SEVolume, volume);
}
void DataManager::SetAndSaveBGMVolume(float volume) {
  BGMVolume = volume;
  Prefs().SetFloat(K::BGMVolume, volume);
}
void DataManager::SetAdsReward(bool on) {
  AdsRewardOn = on;
  WriteSwitch(K::AdsRewardOn, on);
}

// Each use generates a setter that changes the field and its stored key together. Despite the
// SetAndSave names, these setters do not call SaveDataToDisk.
#define BRONDEL_INT_SETTER(Name, Field, Key) \
  void DataManager::Name(int value) {        \
    Field = value;                           \
    Prefs().SetInt(Key, value);              \
  }
BRONDEL_INT_SETTER(SetAndSaveWallMaterialFlag, WallMaterialFlag, K::WallMaterialFlag)
BRONDEL_INT_SETTER(SetAndSaveLastSelectedRankingTabIndex, LastSelectedRankingTabIndex,
                   K::LastSelectedRankingTabIndex)
BRONDEL_INT_SETTER(SetAndSaveLastSelectedRanking100orMe, LastSelectedRanking100orMe,
                   K::LastSelectedRanking100orMe)
BRONDEL_INT_SETTER(SetAndSaveLastSelectedTrainingTabIndex, LastSelectedTrainingTabIndex,
                   K::LastSelectedTrainingTabIndex)
BRONDEL_INT_SETTER(SetAndSaveLastSelectedTimeLimitIndex, LastSelectedTimeLimitIndex,
                   K::LastSelectedTimeLimitIndex)
BRONDEL_INT_SETTER(SetAndSaveLastSelectedBaseScoreIndex, LastSelectedBaseScoreIndex,
                   K::LastSelectedBaseScoreIndex)
BRONDEL_INT_SETTER(SetAndSaveLastSelectedStageTypeIndex, LastSelectedStageTypeIndex,
                   K::LastSelectedStageTypeIndex)
BRONDEL_INT_SETTER(SetAndSaveLastCustomStage1Index, LastCustomStage1Index, K::LastCustomStage1Index)
BRONDEL_INT_SETTER(SetAndSaveLastCustomStage2Index, LastCustomStage2Index, K::LastCustomStage2Index)
BRONDEL_INT_SETTER(SetAndSaveLastCustomStage3Index, LastCustomStage3Index, K::LastCustomStage3Index)
BRONDEL_INT_SETTER(SetAndSaveShownReviewCourseNumber, ShownReviewCourseNumber, K::ShownReviewCourseNumber)
BRONDEL_INT_SETTER(SetAndSaveShownReviewHoop9Rank, ShownReviewHoop9Rank, K::ShownReviewHoop9Rank)
BRONDEL_INT_SETTER(SetBannerCount, BannerCount, K::BannerCount)
BRONDEL_INT_SETTER(SetRectCount, RectCount, K::RectCount)
BRONDEL_INT_SETTER(SetInsteCount, InsteCount, K::InsteCount)
BRONDEL_INT_SETTER(SetRewardCount, CountAdReward, K::CountAdReward)
#undef BRONDEL_INT_SETTER

void DataManager::SetAndSaveSwitchOnOffHelp(bool on) {
  SwitchOnOffHelp = on;
  WriteSwitch(K::SwitchOnOffHelp, on);
}
void DataManager::SetAndSaveTutoSwitchOnOff(bool on) {
  TutoSwitchOnOff = on;
  WriteSwitch(K::TutoSwitchOnOff, on);
}
void DataManager::SetAndSaveIsFirstTutoOff() {
  // This goes one way: only InitializeData, or loading a stored value, turns the first tutorial on
  // again.
  IsFirstTuto = false;
  WriteSwitch(K::IsFirstTuto, false);
}
void DataManager::SetAndSaveIsNewMarkEndMultiHoopsMenu(bool on) {
  IsNewMarkEndMultiHoopsMenu = on;
  WriteSwitch(K::IsNewMarkEndMultiHoopsMenu, on);
}
void DataManager::CountUpBannerCount() {
  SetBannerCount(BannerCount + 1);
}
void DataManager::CountUpRectCount() {
  SetRectCount(RectCount + 1);
}
void DataManager::CountUpInterstitialCount() {
  SetInsteCount(InsteCount + 1);
}
void DataManager::SaveAppearedStageType() {
  // The field is public to its users and is changed directly, so this writes whatever value it
  // holds now.
  Prefs().SetInt(K::AppearedStageType, appearedStageType);
}

void DataManager::SaveDtStoreReviewTime(double hours) {
  // Fractions of an hour work: 0.5 gives 1800 seconds from the local time.
  dtStoreReview = LocalNow().AddSeconds(hours * 3600.0);
  Prefs().SetLong(K::DtStoreReview, dtStoreReview.ticks);
  SaveDataToDisk();
}

bool DataManager::IsStoreReviewDateCheckOK() const {
  // True while the saved time is still ahead and false from that moment on, so after a first start
  // it holds for half an hour.
  return LocalNow() < dtStoreReview;
}

void DataManager::SaveDtGiftTime(double minutes) {
  // Exactly 0 is a marker, not a duration. Any other value is used as given, so the 5 passed by
  // LoadData becomes 300 seconds.
  if (minutes == 0) minutes = GiftIntervalMinutes();  // a taken gift waits the configured interval
  dtGiftTime = LocalNow().AddSeconds(minutes * 60.0);
  Prefs().SetLong(K::DtGiftTime, dtGiftTime.ticks);
  SaveDataToDisk();
}

std::string DataManager::GetPlayerName() const {
  return Prefs().GetString(K::PlayerName, "");
}

void DataManager::CallbackUpdateLBName(const WebRequestData* data) {
  // A missing answer or an error code leaves the stored name as it was.
  if (!data || data->errcd != 0) return;
  Prefs().SetString(K::PlayerName, data->lbname);
}

// Writes the id in base 36, padded with zeros to eight digits, and keeps the last six. For 1000,
// which is 27 * 36 + 28, the digits end in R and S, giving "User-0000RS". The cut loses nothing,
// because the largest 32-bit int, 2147483647, is below 36 to the sixth, 2176782336.
std::string DataManager::DummyUserName(int uid) {
  std::string digits;
  long long rest = uid;
  // The first power is 36 to the seventh, about 78 billion, which does not fit a 32-bit int.
  long long power = 1;
  for (int i = 0; i < 7; ++i) power *= 36;
  for (int n = 7; n >= 0; --n, power /= 36) {
    const long long digit = rest / power;
    rest -= digit * power;
    if (digit >= 1 && digit <= 9) {
      digits += static_cast<char>('0' + digit);
    } else if (digit >= 10 && digit <= 35) {
      digits += static_cast<char>('A' + digit - 10);
    } else {
      // Negative ids end here for every digit, since the division truncates toward zero, and give
      // "User-000000".
      digits += '0';
    }
  }
  return "User-" + digits.substr(2);
}

// UserID and UserSecret are left alone: the account survives the reset, and the server requests at
// the end need the id.
void DataManager::InitializeData() {
  auto setInt = [](const char* key, int value) { Prefs().SetInt(key, value); };
  PlayCnt = 0, setInt(K::PlayCnt, 0);
  appearedStageType = 0, setInt(K::AppearedStageType, 0);
  SetAndSaveSEVolume(0.7f);
  SetAndSaveBGMVolume(0.5f);
  SetAdsReward(true);
  SetAndSaveLastSelectedRankingTabIndex(0);
  SetAndSaveLastSelectedRanking100orMe(1);
  SetAndSaveLastSelectedTrainingTabIndex(0);
  SetAndSaveLastSelectedTimeLimitIndex(0);
  SetAndSaveLastSelectedBaseScoreIndex(0);
  SetAndSaveLastSelectedStageTypeIndex(0);
  SetAndSaveLastCustomStage1Index(0);
  SetAndSaveLastCustomStage2Index(0);
  SetAndSaveLastCustomStage3Index(0);
  SetAndSaveSwitchOnOffHelp(true);
  SetAndSaveTutoSwitchOnOff(true);
  IsFirstTuto = true, WriteSwitch(K::IsFirstTuto, true);

  // Clearing and refilling leaves exactly the keys LoadData creates, so lookups by course or stage
  // still find an entry, now -1.
  dicCourseBestScore.clear();
  dicStageBestScore.clear();
  for (int c = 1; c <= 4; ++c) {
    const std::string key = std::to_string(c);
    Prefs().SetInt(K::CourseBest(c), -1);
    dicCourseBestScore[key] = -1;
    for (int s = 1; s <= 3; ++s) {
      Prefs().SetInt(K::StageBest(c, s), -1);
      dicStageBestScore[key + "_" + std::to_string(s)] = -1;
    }
  }
  // These keys are removed rather than set to -1, so the next read gets whatever default its
  // reader passes.
  Prefs().DeleteKey(K::HoopsBest(1));
  Prefs().DeleteKey(K::HoopsBestRank(1));

  if (LogMng) {
    // The tables are dropped first and then created again, so logging can go on after the reset.
    LogMng->DropTableCourseAndStageRecords();
    LogMng->CreateLogDataTables();
  }

  AppManager* app = AppManager::Instance();
  // Without the app object, its web request component or a user id, the reset stays local.
  if (app && app->WebRequest() && !UserID.empty()) {
    app->WebRequest()->EntryLBName(UserID, "",
                                   engine::BindToLife<const WebRequestData*>(
                                       *this, [this](const WebRequestData* d) { CallbackUpdateLBName(d); }));
    // The rank deletion is issued straight after the name request, not from its callback, so it
    // does not depend on how that request ends.
    app->WebRequest()->DeleteRank(UserID);
  }
}
