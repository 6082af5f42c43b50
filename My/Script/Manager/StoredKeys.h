/*
 * Gives code that reads or writes stored settings one spelling for each key. Single values have
 * constants; values kept per number have functions that append the number in plain decimal to a
 * fixed prefix. The strings, not the C++ names, are what identifies a stored value, so a changed
 * string no longer finds what was saved under the old one.
 */
#pragma once

#include <string>

// Names of the stored settings. This list and the defaults in DataManager are the stored format;
// keys are case-sensitive.
namespace StoredKeys {
// The string starts with a small letter although the constant does not, as do playerName,
// numOfTicketFree, dtGiftTime and dtStoreReview below. Aligning the two would change the key.
inline constexpr const char* IsMigratedVer3 = "isMigratedVer3";
inline constexpr const char* AppSVURL = "AppSVURL";
inline constexpr const char* UserID = "UserID";
// The player's secret from the server (or made by the game for a player from before secrets);
// sent with every request, never shown. "" means none yet.
inline constexpr const char* UserSecret = "UserSecret";
inline constexpr const char* PlayerName = "playerName";
inline constexpr const char* PlayCnt = "PlayCnt";
inline constexpr const char* BannerCount = "BannerCount";
inline constexpr const char* RectCount = "RectCount";
inline constexpr const char* InsteCount = "InsteCount";
inline constexpr const char* CountAdReward = "CountAdReward";
inline constexpr const char* AppearedStageType = "AppearedStageType";
inline constexpr const char* WallMaterialFlag = "WallMaterialFlag";
inline constexpr const char* SEVolume = "SEVolume";
inline constexpr const char* BGMVolume = "BGMVolume";
inline constexpr const char* AdsRewardOn = "AdsRewardOn";
inline constexpr const char* LastSelectedRankingTabIndex = "LastSelectedRankingTabIndex";
inline constexpr const char* LastSelectedRanking100orMe = "LastSelectedRanking100orMe";
inline constexpr const char* LastSelectedTrainingTabIndex = "LastSelectedTrainingTabIndex";
inline constexpr const char* LastSelectedTimeLimitIndex = "LastSelectedTimeLimitIndex";
inline constexpr const char* LastSelectedBaseScoreIndex = "LastSelectedBaseScoreIndex";
inline constexpr const char* LastSelectedStageTypeIndex = "LastSelectedStageTypeIndex";
inline constexpr const char* LastCustomStage1Index = "LastCustomStage1Index";
inline constexpr const char* LastCustomStage2Index = "LastCustomStage2Index";
inline constexpr const char* LastCustomStage3Index = "LastCustomStage3Index";
inline constexpr const char* SwitchOnOffHelp = "SwitchOnOffHelp";
inline constexpr const char* TutoSwitchOnOff = "TutoSwitchOnOff";
inline constexpr const char* IsFirstTuto = "IsFirstTuto";
inline constexpr const char* ShownReviewCourseNumber = "ShownReviewCourseNumber";
inline constexpr const char* ShownReviewHoop9Rank = "ShownReviewHoop9Rank";
inline constexpr const char* IsNewMarkEndMultiHoopsMenu = "IsNewMarkEndMultiHoopsMenu";
inline constexpr const char* NumOfTicketFree = "numOfTicketFree";
inline constexpr const char* DtGiftTime = "dtGiftTime";
inline constexpr const char* DtStoreReview = "dtStoreReview";
// Has no underscore after "CourseBest", so it cannot coincide with a key made by CourseBest(c).
inline constexpr const char* CourseBestScores = "CourseBestScores";

// CourseBest(3) gives "CourseBest_3", without zero padding.
inline std::string CourseBest(int c) {
  return "CourseBest_" + std::to_string(c);
}
// Extends the key of CourseBest: (3, 2) gives "CourseBest_3_Details_2". A search by the prefix
// "CourseBest_3" would therefore find this key too, and "CourseBest_30" as well.
inline std::string CourseBestDetails(int c, int s) {
  return "CourseBest_" + std::to_string(c) + "_Details_" + std::to_string(s);
}
inline std::string CourseBestRank(int c) {
  return "CourseBestRank_" + std::to_string(c);
}
// The underscore between the numbers keeps pairs apart: (1, 12) gives "StageBest_1_12" and (11, 2)
// gives "StageBest_11_2", which would both end in 112 without it.
inline std::string StageBest(int c, int s) {
  return "StageBest_" + std::to_string(c) + "_" + std::to_string(s);
}
inline std::string HoopsBest(int t) {
  return "HoopsBest_" + std::to_string(t);
}
inline std::string HoopsBestRank(int t) {
  return "HoopsBestRank_" + std::to_string(t);
}
// A separate entry from HoopsBestRank(t): for 1 the keys are "HoopsBestRankBonus_1" and
// "HoopsBestRank_1", so the two values can differ.
inline std::string HoopsBestRankBonus(int t) {
  return "HoopsBestRankBonus_" + std::to_string(t);
}

// Keys of the older, unencrypted store, read by the one-time migration only.
namespace Legacy {
// The nested namespace makes callers write Legacy:: and so keeps these names from being taken for
// current keys.
inline constexpr const char* RunCounter = "RunCounter";
inline constexpr const char* SoundOff = "SoundOff";
inline constexpr const char* StageAppeared = "StageAppeared";
inline constexpr const char* WallFloorPtn = "WallFloorPtn";
}  // namespace Legacy
}  // namespace StoredKeys
