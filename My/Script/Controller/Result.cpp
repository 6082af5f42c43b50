/*
 * Fills the result panel when a stage ends and carries the player on from it. ShowResult reads the
 * scores and shot counts from DataManager, lets DecideResultWays pick the buttons, saves the
 * records and starts the score count. The button row of a scored run stays hidden until
 * ShowWithoutRankBonus or the rank bonus sequence brings it in. The buttons end in the callbacks
 * of gameCtrl; exit and retry first pass through Leave, which may put an interstitial in between,
 * and a stage replay has to be paid for with a ticket.
 */
#include "My/Script/Controller/Result.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/PaidReplay.h"
#include "My/Script/Controller/ResultPanel.h"
#include "My/Script/Controller/ResultRules.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/Util/RefVisibility.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"

namespace {
using namespace result_panel;
using ref_ui::IsActive;
using ref_ui::SetActive;
using ref_ui::SetText;

// Types count from 1, so type 1 reads entry 0. A type outside the table gives "?" instead of
// reading past its end.
std::string StageTypeLetter(int type) {
  if (type < 1 || type > static_cast<int>(DataManager::StageTypeText.size())) return "?";
  return DataManager::StageTypeText[static_cast<std::size_t>(type - 1)];
}

std::string Grouped(int value) {
  return engine::FormatNumber("#,0", value);
}
}  // namespace

// Zero alpha alone would leave an unseen panel catching taps, so input and raycasts stay off too
// until OpenPanel.
void Result::Awake() {
  if (!canvGp) return;
  canvGp->alpha = 0.0f;
  canvGp->interactable = false;
  canvGp->blocksRaycasts = false;
}

void Result::OnDestroy() {
  // The best grade is stored as soon as the panel opens; a scene that goes before the badge has
  // popped must still hand over the tickets that grade was worth.
  PayRankBonus();
}

// 7 hits in 12 tries give "58.3%"; no tries give "0%" and skip the division by zero.
std::string Result::RateText(int hits, int tries) {
  if (tries <= 0) return "0%";
  const float rate = static_cast<float>(hits) / static_cast<float>(tries) * 100.0f;
  return engine::FormatNumber("F1", static_cast<double>(rate)) + "%";
}

std::string Result::RateCountText(int hits, int tries) {
  if (tries <= 0) return "0/0";
  return std::to_string(hits) + "/" + std::to_string(tries);
}

void Result::ShowResult() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  AdsManager* ads = AdsManager::Instance();
  const int stage = data->stage;
  const bool training = data->isTraining;
  const bool custom = data->isCustomCourse;
  const bool completed = data->isStageCompleted;
  const ResultSituation situation{stage, training, custom, completed};
  const ResultWays ways = DecideResultWays(situation);
  BeginShowing();

  // 1. Panel up, tickets and the stage-retry counter.
  OpenPanel();
  if (ticketButtonArea) ticketButtonArea->ReDraw(0);
  SetText(textRetryNumOfTimes,
          "(" + std::to_string(data->numOfRetry) + "/" + std::to_string(DataManager::MaxRetry) + ")");

  // 2. Everything that only some endings show starts hidden.
  SetActive(objTextFailed, false);
  SetActive(objTextCompleted, false);
  SetActive(objTextResult, false);
  SetActive(rectRankBonus, false);
  SetActive(rectTextRank, false);
  SetActive(canvGpRankBonusPlus, false);
  SetText(textRankingRank, "");
  SetActive(rawImageShare, false);

  // 3. Course label.
  if (custom) {
    const std::string letters = StageTypeLetter(data->stage1Type) + "→" + StageTypeLetter(data->stage2Type) +
                                "→" + StageTypeLetter(data->stage3Type);
    SetText(textCourseNumber, (AppManager::IsJP() ? "練習コース " : "training course ") + letters);
  } else {
    SetText(textCourseNumber,
            (AppManager::IsJP() ? "コース " : "course ") + std::to_string(data->currentCourse));
  }
  // The text is ready but stays hidden until one of the next two steps shows it: after a failed
  // stage 1 or 2, or at the end of a course. A completed stage 1 or 2 and a training run leave it
  // hidden.
  SetActive(textCourseNumber, false);

  // 4. Completed or failed.
  SetActive(objButtonBackTitle, ways.backTitle);
  if (completed) {
    // Stage 3 and training are left to step 5, which has its own sound and title. The two
    // conditions are exact opposites, so one of the three titles shows and one of the three sounds
    // plays.
    if (!training && stage != 3) {
      PlaySE(SEID::Completed);
      SetActive(objTextCompleted, true);
    }
    // Ready for the extra-ticket offer; training prepares no ads at all.
    if (!training && ads) ads->LoadReward();
  } else {
    if (!training && stage != 3) {
      PlaySE(SEID::Failed);
      SetActive(objTextFailed, true);
      SetActive(textCourseNumber, true);
    }
  }
  // 5. The end of a course or a training stage.
  if (stage == 3 || training) {
    PlaySE(SEID::Result);
    SetActive(objTextResult, true);
    SetActive(textCourseNumber, !training);
  }

  // 6. Scores.
  data->totalScore = data->score1 + data->score2 + data->score3;
  SetText(textScore, Grouped(data->totalScore));
  SetActive(objNewBest, false);
  SetText(textScore1, Grouped(data->score1));
  SetText(textScore2, stage == 1 ? "?" : Grouped(data->score2));
  SetText(textScore3, stage == 1 || stage == 2 ? "?" : Grouped(data->score3));
  for (const auto* row :
       {&textScore1Capt, &textScore2Capt, &textScore3Capt, &textScore1, &textScore2, &textScore3})
    SetActive(*row, !training);

  // 7. Shot figures.
  SetText(textGoalRate, RateText(data->numOfGoal, data->numOfShot));
  SetText(textGoalNum, RateCountText(data->numOfGoal, data->numOfShot));
  // Swishes are measured against goals, not shots: 3 swishes in 8 goals give 37.5%, however many
  // shots missed.
  SetText(textSwishRate, RateText(data->numOfSwish, data->numOfGoal));
  SetText(textSwishNum, RateCountText(data->numOfSwish, data->numOfGoal));
  SetText(textMaxCombo, std::to_string(data->numOfMaxCombo));

  // 8. Retry buttons.
  SetActive(objButtonRetry, true);
  SetActive(buttonRetryThisStage, ways.retryThisStage);
  SetActive(ticketButtonArea, ways.retryThisStage);
  // The button stays in view but can't be pressed when the retries are used up or no free ticket
  // is left.
  if (ways.retryThisStage && buttonRetryThisStage)
    buttonRetryThisStage->interactable =
        data->numOfRetry < DataManager::MaxRetry && data->numOfTicketFree >= 1;

  // 9. The ways on.
  SetActive(objButtonLB, ways.lb);
  SetActive(objButtonNext, ways.next);
  SetActive(objButtonShare, ways.share);
  if (ways.endsCourse) data->isEndCourse = true;

  // 10. Filler and row layout.
  ArrangeButtonRow();

  // 11.–12. Grade.
  data->rankNow = data->DetermineRank(data->totalScore);
  numOfRankBonus = 0;
  if (ways.showsRank) {
    ShowRank(data->rankNow);
    numOfRankBonus = data->GetRankBonusTicketNum();
    SetText(textRankBonusNum, std::to_string(numOfRankBonus));
  } else {
    SetActive(textRankCapt, false);
    SetActive(textRank, false);
  }

  // 13. Training keeps nothing: no records, no server, no ads.
  isShowStoreReview = false;
  data->isBestScore = false;
  // A training run ends with its button row as laid out above; the hiding below, and the reveal
  // that undoes it, belong to the scored runs.
  if (training) return;

  // 14.–18. Records and the server.
  SetActive(canvGpButtonArea, false);
  // Has to come before the count and the reveal: isBestScore and isShowStoreReview were cleared
  // above and are read by the steps that follow.
  SaveRecordsAndSendScore(situation);

  // 19. Show what follows.
  CountUpScore(data->totalScore, data->isBestScore);
  if (stage == 3 && numOfRankBonus > 0) {
    RunRankBonusSequence();
  } else {
    ShowWithoutRankBonus();
  }

  // 20. Interstitial on the way out: never between the stages of a course that goes on.
  if (completed && stage != 3) {
    isInsteHit = false;
  } else {
    // Decided and loaded now but shown in Leave, so the loading can go on while the player looks
    // at the scores.
    isInsteHit = ads && ads->IsHitInterstitialDisplay();
    if (isInsteHit) ads->LoadInste();
  }
}

// The ending with no tickets to hand out: it shows at once what ShowResult hid. An active
// textRankCapt tells that ShowRank ran, since ShowResult switches it off when no grade is due.
void Result::ShowWithoutRankBonus() {
  SetActive(canvGpButtonArea, true);
  if (canvGpButtonArea) canvGpButtonArea->alpha = 1.0f;
  SetButtonRowInput(true);
  if (IsActive(textRankCapt)) {
    SetActive(rectTextRank, true);
    if (canvGpTextRank) canvGpTextRank->alpha = 1.0f;
    if (rectTextRank) rectTextRank->transform().SetLocalScale(glm::vec3(1.0f));
    BurstRank(0.25);
  }
  if (IsActive(objButtonShare)) StartCoroutine(CaptureShareImage(ShareCaptureDelay));
  if (isShowStoreReview) StartCoroutine(StoreReviewAfter(StoreReviewDelay));
  StartCoroutine(EndOfGameAd(EndAdDelay));
}

void Result::BeginShowing() {
  rankBonusDue_ = false;
  rankBonusPaid_ = false;
}

void Result::OpenPanel() {
  if (!canvGp) return;
  // The object has to be active before its animator is told to play. Going to "Idol" first makes a
  // second opening start from the same state as the first.
  canvGp->gameObject().SetActive(true);
  if (auto* animator = canvGp->GetComponent<engine::Animator>()) {
    animator->Play("Idol");
    animator->SetTrigger("Show");
  }
  canvGp->interactable = true;
  canvGp->blocksRaycasts = true;
}

void Result::ShowRank(int grade) {
  const DataManager* data = DataManager::Instance();
  if (textRank) {
    textRank->text = DataManager::RankString(grade);
    if (data && grade >= 0 && grade < static_cast<int>(data->colorRankText.size()))
      textRank->color = data->colorRankText[static_cast<std::size_t>(grade)];
  }
  SetActive(textRankCapt, true);
  SetActive(textRank, true);
}

void Result::CountUpScore(int total, bool newBest) {
  if (!textScore) return;
  // The callbacks hold these refs rather than the panel itself, and test them on every run, as the
  // text or the badge can go before the count ends.
  engine::Ref<engine::Text> score = textScore;
  engine::Ref<engine::GameObject> badge = objNewBest;
  score->text = Grouped(0);
  // Real time, as the rest of the show: the count keeps its pace whatever the game clock does.
  Tweens()
      .Value(0.0f, static_cast<float>(total), ScoreCountSeconds,
             [score](float v) {
               if (score) score->text = Grouped(static_cast<int>(std::lround(v)));
             })
      .SetEase(engine::Ease::OutQuad)
      .SetUpdate(true)
      .OnComplete([score, badge, total, newBest] {
        // Writes the exact total: the count runs in float, which can't hold every whole number
        // above 16,777,216.
        if (score) score->text = Grouped(total);
        if (!newBest || !badge) return;
        badge->SetActive(true);
        badge->transform().SetLocalScale(glm::vec3(0.0f));
        Tweens()
            .Scale(badge->transform(), glm::vec3(1.0f), NewBestPopSeconds)
            .SetEase(engine::Ease::OutBack)
            .SetUpdate(true);
      });
}

void Result::BurstRank(double delay) {
  if (!objRankBurst) return;
  engine::GameObject& burst = *objRankBurst;
  burst.SetActive(false);
  engine::Ref<engine::GameObject> ref(burst);
  // Rays fly out from the letter and fade as it lands.
  Tweens()
      .DelayedCall(delay,
                   [ref] {
                     if (!ref) return;
                     ref->SetActive(true);
                     ref->transform().SetLocalScale(glm::vec3(0.4f));
                     if (auto* group = ref->GetComponent<engine::CanvasGroup>()) {
                       group->alpha = 1.0f;
                       // Fade and growth share BurstSeconds, so the rays have faded out by the
                       // time the end of the growth switches them off.
                       engine::FadeAlpha(*group, 0.0f, BurstSeconds).SetEase(engine::Ease::InQuad).SetUpdate(true);
                     }
                     Tweens()
                         .Scale(ref->transform(), glm::vec3(1.5f), BurstSeconds)
                         .SetEase(engine::Ease::OutQuad)
                         .SetUpdate(true)
                         .OnComplete([ref] {
                           if (ref) ref->SetActive(false);
                         });
                   })
      .SetUpdate(true);
}

// Has to run after the buttons are switched on or off, since activeSelf decides which children get
// a place. The order of the children is their order in the row.
void Result::ArrangeButtonRow() {
  if (!canvGpButtonArea) return;
  // The row centres what it shows, every button the same size as in a row of three or more;
  // no filler holds an empty slot.
  SetActive(objDummy, false);
  engine::GameObject& row = canvGpButtonArea->gameObject();
  std::vector<engine::GameObject*> shown;
  for (const auto& child : row.children())
    if (child->activeSelf() && child->GetComponent<engine::RectTransform>()) shown.push_back(child.get());
  const auto* rowRect = row.GetComponent<engine::RectTransform>();
  // An empty row has to stop here: size() - 1 is unsigned and would wrap to a huge number below.
  if (shown.empty() || !rowRect) return;
  constexpr float Gap = 24.0f;
  const float rowWidth = rowRect->size().x;
  // Two buttons in a row 900 wide get 900 / 3 - 24 = 276 each, not 900 / 2 - 24, and take 576
  // together with the gap. Their centres then fall at 162 + 138 = 300 and at 600, which leaves the
  // same margin on both sides. In a wide row the cap of 320 holds the size down.
  const float width = std::min(rowWidth / static_cast<float>(std::max<std::size_t>(shown.size(), 3)) - Gap, 320.0f);
  const float total = width * static_cast<float>(shown.size()) + Gap * static_cast<float>(shown.size() - 1);
  // The way on is the main action; without one, playing again is.
  engine::GameObject* main = objButtonNext && objButtonNext->activeSelf() ? objButtonNext.Get() : objButtonRetry.Get();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    engine::RectTransform& rect = *shown[i]->GetComponent<engine::RectTransform>();
    const float height = rect.sizeDelta.y;
    rect.anchorMin = rect.anchorMax = {0.0f, 0.5f};
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {(rowWidth - total) * 0.5f + width * 0.5f + (width + Gap) * static_cast<float>(i), 0.0f};
    rect.sizeDelta = {width, height};
    if (auto* face = shown[i]->GetComponent<engine::Graphic>()) face->color = shown[i] == main ? colorMainButton : colorButton;
  }
}

void Result::SetButtonRowInput(bool on) {
  if (!canvGpButtonArea) return;
  canvGpButtonArea->interactable = on;
  canvGpButtonArea->blocksRaycasts = on;
}

engine::Task Result::EndOfGameAd(double seconds) {
  co_await engine::WaitForSeconds(seconds);
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowRect();
}

engine::Task Result::StoreReviewAfter(double seconds) {
  co_await engine::WaitForSeconds(seconds);
  CheckAndShowStoreReview();
}

void Result::CheckAndShowStoreReview() {
  // The platform has no review prompt; the step only moves the review date on.
  DataManager* data = DataManager::Instance();
  if (data && data->IsStoreReviewDateCheckOK()) data->SaveDtStoreReviewTime(24.0);
}

void Result::PushedNextButton() {
  if (gameCtrl.PushedNext) gameCtrl.PushedNext();
}

void Result::PushedLBButton() {
  if (gameCtrl.PushedLB) gameCtrl.PushedLB();
}

void Result::PushedExitButton() {
  Leave(true);
}

void Result::PushedRetryButton() {
  Leave(false);
}

// With an interstitial due, the first tap decides where the player goes: it starts the ad, and
// later taps are dropped, even those on the other button. With none due, a tap leaves at once.
void Result::Leave(bool toTitle) {
  ++tapCount;
  if (!isInsteHit) {
    LeaveNow(toTitle);
    return;
  }
  // One ad for however many taps arrive while it is due.
  if (tapCount != 1) return;
  AdsManager* ads = AdsManager::Instance();
  if (!ads) {
    LeaveNow(toTitle);
    return;
  }
  ads->HideBanner();
  // The end of the ad does the leaving. isInsteHit goes false first, so a later tap passes
  // straight through instead of being dropped for its count.
  const bool shown = ads->ShowInste(engine::BindToLife<>(*this, [this, toTitle] {
    isInsteHit = false;
    LeaveNow(toTitle);
  }));
  // An interstitial that cannot come never holds the player here.
  if (!shown) LeaveNow(toTitle);
}

void Result::LeaveNow(bool toTitle) {
  if (toTitle) {
    if (gameCtrl.PushedExit) gameCtrl.PushedExit(true);
  } else {
    if (gameCtrl.PushedRetry) gameCtrl.PushedRetry(true);
  }
}

void Result::OnClickRetryThisStage() {
  // One ticket buys one replay, however often the button is hit before the scene changes.
  if (isRetryingThisStage_) return;
  // The flag is set after paying, so a refused payment leaves the button usable, while a repeated
  // tap meets the flag before it can pay again.
  if (!PayForReplay()) return;
  DataManager* data = DataManager::Instance();  // paying found it
  isRetryingThisStage_ = true;
  // The paid replay always follows: nothing else on the panel may start a scene change first.
  if (canvGp) canvGp->interactable = false;
  if (ticketButtonArea) ticketButtonArea->MinusTicketWithAnime();
  StartCoroutine(RetryThisStageAfterDelay());
  // Counts the replay just bought: with numOfRetry at 1, the label reads 2.
  SetText(textRetryNumOfTimes,
          "(" + std::to_string(data->numOfRetry + 1) + "/" + std::to_string(DataManager::MaxRetry) + ")");
  PlaySE(SEID::Unlock);
  if (data->LogMng) data->LogMng->UpdateCourseRecoreClearEndDt();
}

engine::Task Result::RetryThisStageAfterDelay() {
  // Real time, so a stopped game clock can't hold up a replay already paid for. The wait also lets
  // the ticket animation be seen before the scene changes.
  co_await engine::WaitForSecondsRealtime(RetryThisStageDelaySeconds);
  if (gameCtrl.PushedRetryThisStage) gameCtrl.PushedRetryThisStage(true);
}
