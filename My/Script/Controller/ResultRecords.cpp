// The result's records: the bests and the grade it stores, the scores it sends, and whether the
// grade's bonus is owed.
#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/ResultRules.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/ReplayUploader.h"
#include "My/Script/Manager/WebRequestManager.h"

// Updates the records in memory, sends the scores, and writes to disk at the end if something
// changed. Expects numOfRankBonus, rankNow and totalScore to be set for this showing.
void Result::SaveRecordsAndSendScore(const ResultSituation& situation) {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  bool save = false;
  // The new best grade and the debt are recorded together; PayRankBonus pays nothing unless this
  // flag is set.
  if (RankBonusDue(situation, numOfRankBonus)) {
    data->SetCourseBestRank(data->rankNow);
    rankBonusDue_ = true;
    save = true;
  }
  // Strictly greater: equalling the old total is no new best, and then no review is considered
  // either.
  if (data->GetCourseBestScore() < data->totalScore) {
    data->isBestScore = true;
    data->SetCourseBestScore(data->totalScore);
    data->SaveBestCourseScore();
    if (StoreReviewDue(situation, data->ShownReviewCourseNumber, data->currentCourse, data->rankNow)) {
      data->SetAndSaveShownReviewCourseNumber(data->currentCourse);
      isShowStoreReview = true;
    }
    save = true;
  }
  // Called on its own line so that it runs whatever save already holds, and before SendScore,
  // which reads the stage bests back.
  const bool stageBest = data->CheckStageBestAndSaveStageScore();
  if (data->appearedStageType < data->stageType) {
    data->appearedStageType = data->stageType;
    data->SaveAppearedStageType();
    save = true;
  }
  // Every stage is sent, a new best or not: the answer is what shows the player's world rank.
  SendScore();
  if (save || stageBest) data->SaveDataToDisk();
}

// Sends the stored bests rather than this stage's score, which is why the records are updated
// first.
void Result::SendScore() {
  DataManager* data = DataManager::Instance();
  if (!data || data->UserID.empty()) return;
  AppManager* app = AppManager::Instance();
  WebRequestManager* web = app ? app->WebRequest() : nullptr;
  if (!web) return;
  int course = data->currentCourse;
  int s1 = -1, s2 = -1, s3 = -1, best = -1;
  // A custom course goes out as course 0 with its stage and course bests left at -1; the total
  // over the courses is still sent.
  if (data->isCustomCourse) {
    course = 0;
  } else {
    s1 = data->GetStageBestScore(course, 1);
    s2 = data->GetStageBestScore(course, 2);
    s3 = data->GetStageBestScore(course, 3);
    best = data->GetCourseBestScore();
  }
  web->SendScore(data->UserID, s1, s2, s3, best, data->GetTotalCourseBestScore(), course,
                 engine::BindToLife<const WebRequestData*>(
                     *this, [this](const WebRequestData* answer) { CallbackSendScore(answer); }));
  ReplayUploader::SendLastPlay(data->UserID);
}

void Result::CallbackSendScore(const WebRequestData* data) {
  if (!data || data->errcd != 0) return;
  if (AppManager* app = AppManager::Instance()) app->SetTotalRankText(*this, textRankingRank);
}
