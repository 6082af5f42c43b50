// Best scores, best grades, the rank bonus and the player's leaderboard position.
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/RankGrades.h"
#include "My/Script/Manager/StoredKeys.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "engine/platform/PlatformServices.h"

namespace K = StoredKeys;

namespace {
// Dereferences the current platform unchecked, so these record methods need PlatformServices to
// exist before they are called.
engine::PrefsStore& Prefs() {
  return engine::PlatformServices::Current()->prefs;
}

// The maps are keyed by the course number as decimal text, so course 2 is looked up as "2". Using
// find rather than operator[] keeps a query for an unknown course from adding an entry, which
// IsCourseLocked would then take for an existing course.
int DictOr(const std::map<std::string, int>& dict, int course, int fallback) {
  const auto it = dict.find(std::to_string(course));
  return it == dict.end() ? fallback : it->second;
}
}  // namespace

std::string DataManager::RankString(int grade) {
  return RankGrades::Letter(grade);
}

int DataManager::DetermineRank(int totalScore) const {
  return RankGrades::CourseGrade(totalScore);
}

// Gives -1 for a course that is not in the map, which keeps "no record" apart from a real best of
// 0 points.
int DataManager::GetCourseBestScore(int course) const {
  return DictOr(dicCourseBestScore, course, -1);
}

// Changes only the map in memory; SaveBestCourseScore writes it to the store. With no course
// selected (0), or a course missing from the map, the score is dropped and no new entry appears.
void DataManager::SetCourseBestScore(int score) {
  if (currentCourse <= 0) return;
  const auto it = dicCourseBestScore.find(std::to_string(currentCourse));
  if (it == dicCourseBestScore.end()) return;
  it->second = score;
}

int DataManager::GetTotalCourseBestScore() const {
  int total = 0;
  // Negative entries mean no record and must not lower the sum: bests of 16000, 4000, -1 and -1
  // give 20000, not 19998.
  for (const auto& [course, best] : dicCourseBestScore)
    if (best >= 0) total += best;
  return total;
}

int DataManager::GetCourseBestRank(int course) const {
  return DictOr(dicCourseBestRank, course, 0);
}

// Unlike SetCourseBestScore, this updates the map and the store together, so GetCourseBestRank and
// the stored value agree. It does not call SaveDataToDisk.
void DataManager::SetCourseBestRank(int grade) {
  if (currentCourse <= 0) return;
  const auto it = dicCourseBestRank.find(std::to_string(currentCourse));
  if (it == dicCourseBestRank.end()) return;
  it->second = grade;
  Prefs().SetInt(K::CourseBestRank(currentCourse), grade);
}

// Takes the best total from the map but the three stage details from the run in progress.
// SetCourseBestScore therefore has to come first, while score1 to score3 still belong to that best
// run; after ResetData the details would be stored as zeros.
void DataManager::SaveBestCourseScore() {
  if (currentCourse <= 0) return;
  const int c = currentCourse;
  Prefs().SetInt(K::CourseBest(c), GetCourseBestScore(c));
  Prefs().SetInt(K::CourseBestDetails(c, 1), score1);
  Prefs().SetInt(K::CourseBestDetails(c, 2), score2);
  Prefs().SetInt(K::CourseBestDetails(c, 3), score3);
  Prefs().SetInt(K::CourseBestRank(c), GetCourseBestRank(c));
}

bool DataManager::CheckStageBestAndSaveStageScore() {
  if (currentCourse <= 0) return false;
  // Stage 1 and 2 pick their own score; any other stage number falls to score3.
  const int score = stage == 1 ? score1 : stage == 2 ? score2 : score3;
  // A stage without a record reads as -1, so even a first result of 0 points counts as a new best
  // and is stored.
  const std::string key = K::StageBest(currentCourse, stage);
  // Equalling the best is not a new best.
  if (Prefs().GetInt(key, -1) >= score) return false;
  Prefs().SetInt(key, score);
  return true;
}

int DataManager::GetStageBestScore(int course, int stageNumber) const {
  return Prefs().GetInt(K::StageBest(course, stageNumber), -1);
}

void DataManager::GetBestHoopsScore(int type, int& bestScore, int& bestRank) const {
  bestScore = Prefs().GetInt(K::HoopsBest(type), -1);
  bestRank = Prefs().GetInt(K::HoopsBestRank(type), 0);
}

// Score, grade and bonus grade are raised independently and never lowered. With 900 points and
// grade 2 stored, a game of 800 points at grade 3 keeps the 900 and moves the grade to 3. The disk
// is flushed once at most, and not at all when nothing improved.
void DataManager::SaveBestHoopsScore(int score, int grade) {
  const int t = currentHoopsType;
  if (t <= 0) return;
  bool changed = false;
  // Read with 0, not -1: a game of 0 points leaves the best absent and it still shows as none.
  if (Prefs().GetInt(K::HoopsBest(t), 0) < score) {
    Prefs().SetInt(K::HoopsBest(t), score);
    changed = true;
  }
  if (Prefs().GetInt(K::HoopsBestRank(t), 0) < grade) {
    Prefs().SetInt(K::HoopsBestRank(t), grade);
    changed = true;
  }
  // This grade is what GetRankBonusTicketNumHoops compares with, so the bonus has to be asked for
  // before this call; afterwards the new grade already counts as the old one.
  if (Prefs().GetInt(K::HoopsBestRankBonus(t), 0) < grade) {
    Prefs().SetInt(K::HoopsBestRankBonus(t), grade);
    SaveDataToDisk();
  } else if (changed) {
    SaveDataToDisk();
  }
}

int DataManager::GetBestRankHoopsForBonus() const {
  return Prefs().GetInt(K::HoopsBestRankBonus(currentHoopsType), 0);
}

// Compares the course's recorded grade with the grade of this run, so it must be read before
// SetCourseBestRank replaces the recorded one with rankNow.
int DataManager::GetRankBonusTicketNum() const {
  return RankGrades::BonusTickets(GetCourseBestRank(currentCourse), rankNow);
}

int DataManager::GetRankBonusTicketNumHoops(int grade) const {
  return RankGrades::BonusTickets(GetBestRankHoopsForBonus(), grade);
}

void DataManager::GetRankingRankSetTmp(int course, int stageNumber) {
  AppManager* app = AppManager::Instance();
  // Without a user id or a web service no answer could come, so the position becomes 0 at once
  // instead of staying at the "asking" value.
  if (UserID.empty() || !app || !app->WebRequest()) {
    rankingRank = 0;
    return;
  }
  // Set before the request goes out, so that an answer delivered at once is not overwritten by the
  // -1.
  rankingRank = -1;
  app->WebRequest()->GetRank(UserID, course, stageNumber,
                             engine::BindToLife<const WebRequestData*>(
                                 *this, [this](const WebRequestData* d) { CallbackGetRankingRank(d); }));
}

// Works like GetRankingRankSetTmp but with its own field, so a course request and a hoops request
// can be pending together without mixing their answers.
void DataManager::GetRankingRankHoopsSetTmp() {
  AppManager* app = AppManager::Instance();
  if (UserID.empty() || !app || !app->WebRequest()) {
    rankingRankHoops = 0;
    return;
  }
  rankingRankHoops = -1;
  app->WebRequest()->GetRankHoop9(
      UserID, engine::BindToLife<const WebRequestData*>(
                  *this, [this](const WebRequestData* d) { CallbackGetRankingRankHoops(d); }));
}

namespace {
// A negative position would read as "still asking" and keep the spinner turning for ever.
int PositionOf(const WebRequestData* data) {
  // A missing answer and a server error both end as 0, the value for no position, so a failed
  // request still ends the wait.
  if (!data || data->errcd != 0 || data->userrank < 0) return 0;
  return data->userrank;
}
}  // namespace

void DataManager::CallbackGetRankingRank(const WebRequestData* data) {
  rankingRank = PositionOf(data);
}

void DataManager::CallbackGetRankingRankHoops(const WebRequestData* data) {
  rankingRankHoops = PositionOf(data);
}
