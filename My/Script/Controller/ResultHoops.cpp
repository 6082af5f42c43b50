/*
 * Fills the shared result panel for a finished HOOP-9 game and settles what the game earned.
 * ShowResult takes score, goals and swishes from the game controller, turns the score into a grade
 * and the grade into bonus tickets, then stores the score before SendScore reads the best back.
 * The panel then opens either through the rank-bonus show or directly, depending on whether there
 * are tickets to pay. The server's answer arrives later and fills in the position.
 */
#include "My/Script/Controller/ResultHoops.h"

#include <string>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/GameHoopsController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/RankGrades.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/ReplayUploader.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/Util/RefVisibility.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using ref_ui::SetActive;
using ref_ui::SetText;

ResultHoops::ResultHoops() {
  // Both log kinds move along by one use: the value that the course result logs for its extra
  // offer stands here for the rank bonus itself, and the extra offer gets a kind of its own.
  ticketKindRankBonus_ = LogManager::TicketKindCourseExtraOrHoopsRankBonus;
  ticketKindRankBonusPlus_ = LogManager::TicketKindHoopsExtra;
}

int ResultHoops::DetermineRank(int score) {
  return RankGrades::HoopsGrade(score);
}

void ResultHoops::ShowResult() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  const GameHoopsController* game = gameCtrlH.Get();
  const int score = game ? game->score : 0;
  const int goals = game ? game->numGoal : 0;
  const int swishes = game ? game->numSwish : 0;
  BeginShowing();
  OpenPanel();
  SetActive(ticketButtonArea, false);
  SetActive(objTextResult, false);
  SetActive(rectRankBonus, false);
  SetActive(rectTextRank, false);
  SetActive(canvGpRankBonusPlus, false);
  SetText(textRankingRank, "");
  SetActive(rawImageShare, false);

  SetText(textTypeName, DataManager::HoopTypeName);
  SetActive(textTypeName, true);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::Result);
  SetActive(objTextResult, true);

  SetText(textScore, engine::FormatNumber("#,0", score));
  // Swishes are counted against goals, not shots: 7 swishes in 9 goals read "77.8%" and "7/9".
  SetText(textSwishRate, RateText(swishes, goals));
  SetText(textSwishNum, RateCountText(swishes, goals));

  const int grade = DetermineRank(score);
  isShowStoreReview = false;
  // The grade is stored as soon as it asks for a review, so the same or a lower grade does not ask
  // again.
  if (data->ShownReviewHoop9Rank < grade) {
    data->SetAndSaveShownReviewHoop9Rank(grade);
    isShowStoreReview = true;
  }
  ShowRank(grade);
  // Has to be read before the score is saved below, since saving raises the grade that the bonus
  // is measured against.
  numOfRankBonus = data->GetRankBonusTicketNumHoops(grade);
  SetText(textRankBonusNum, std::to_string(numOfRankBonus));

  SetActive(canvGpButtonArea, false);
  ArrangeButtonRow();
  // Saving raises the bonus grade: from here on the bonus is owed, whatever happens to the panel.
  rankBonusDue_ = numOfRankBonus > 0;
  // The old best is fetched before the save overwrites it; it stays -1 without an earlier best, so
  // the extra test for a score above 0 keeps a first game of 0 from being celebrated.
  int best = -1, bestRank = 0;
  data->GetBestHoopsScore(1, best, bestRank);
  data->SaveBestHoopsScore(score, grade);
  SendScore();
  SetActive(objNewBest, false);
  CountUpScore(score, score > best && score > 0);

  if (numOfRankBonus <= 0) {
    // The review step follows here too, as on the course result.
    ShowWithoutRankBonus();
  } else {
    RunRankBonusSequence();
  }

  AdsManager* ads = AdsManager::Instance();
  isInsteHit = ads && ads->IsHitInterstitialDisplay();
  if (isInsteHit) ads->LoadInste();
}

// Sends the stored best, not the score just played, so ShowResult must save first: with a best of
// 30, a game of 20 sends 30 again.
void ResultHoops::SendScore() {
  DataManager* data = DataManager::Instance();
  if (!data || data->UserID.empty()) return;
  AppManager* app = AppManager::Instance();
  WebRequestManager* web = app ? app->WebRequest() : nullptr;
  if (!web) return;
  int best = -1, bestRank = 0;
  data->GetBestHoopsScore(1, best, bestRank);
  // A first game without a point leaves no best: there is nothing to rank yet.
  if (best < 0) return;
  web->SendScoreHoop9(data->UserID, best,
                      engine::BindToLife<const WebRequestData*>(
                          *this, [this](const WebRequestData* answer) { CallbackSendScoreHoops(answer); }));
  ReplayUploader::SendLastPlay(data->UserID);
}

void ResultHoops::CallbackSendScoreHoops(const WebRequestData* data) {
  // On a failed request the position stays blank, as ShowResult left it.
  if (!data || data->errcd != 0) return;
  if (AppManager* app = AppManager::Instance()) app->SetHoopsRankText(*this, textRankingRank);
}
