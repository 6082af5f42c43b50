#include "My/Script/Controller/Result.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/PaidReplay.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/Util/RefVisibility.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"

namespace {
// The rank-bonus show: the letter drops in, the badge pops, then the way on comes back.
constexpr double RankGroupDelay = 1.0;
constexpr double RankGroupFadeSeconds = 0.3;
constexpr double RankGroupDropSeconds = 1.8;
constexpr float RankGroupStartScale = 10.0f;
constexpr double BadgeDelay = 3.0;
constexpr double BadgePopSeconds = 0.6;
constexpr double ButtonsBackAfterBonus = 3.8;
constexpr double ButtonRowFadeSeconds = 0.3;
constexpr double ShareCaptureAfterBonus = 0.3;
constexpr int RankBonusPlusMinimum = 3;
constexpr double OfferFadeSeconds = 0.2;
constexpr double OfferPopSeconds = 1.0;
constexpr double EndAdAfterReward = 0.2;
// Without a bonus the panel is up at once and these follow it.
constexpr double ShareCaptureDelay = 1.3;
constexpr double StoreReviewDelay = 1.35;
constexpr double EndAdDelay = 0.7;

void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}

using ref_ui::IsActive;
using ref_ui::SetActive;
using ref_ui::SetText;

std::string StageTypeLetter(int type) {
  if (type < 1 || type > static_cast<int>(DataManager::StageTypeText.size())) return "?";
  return DataManager::StageTypeText[static_cast<std::size_t>(type - 1)];
}

std::string Grouped(int value) {
  return engine::FormatNumber("#,0", value);
}

void InsertTicketLog(int tickets, int kind) {
  if (DataManager* data = DataManager::Instance())
    if (data->LogMng) data->LogMng->InsertTicketLog(tickets, kind);
}

engine::TweenManager& Tweens() {
  return engine::Engine::Current().tweens();
}
}  // namespace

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

std::string Result::RateText(int hits, int tries) {
  if (tries <= 0) return "0%";
  const float rate = static_cast<float>(hits) / static_cast<float>(tries) * 100.0f;
  return engine::FormatNumber("F1", static_cast<double>(rate)) + "%";
}

std::string Result::RateCountText(int hits, int tries) {
  if (tries <= 0) return "0/0";
  return std::to_string(hits) + "/" + std::to_string(tries);
}

std::string Result::GetPathForSaveShareImage() {
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) return "";
  return engine::Files::Join(platform->folders.temporaryCache(), ShareImageFileName);
}

void Result::ShowResult() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  AdsManager* ads = AdsManager::Instance();
  const int stage = data->stage;
  const bool training = data->isTraining;
  const bool custom = data->isCustomCourse;
  const bool completed = data->isStageCompleted;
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
  SetActive(textCourseNumber, false);

  // 4. Completed or failed.
  if (completed) {
    SetActive(objButtonBackTitle, false);
    if (!training && stage != 3) {
      PlaySE(SEID::Completed);
      SetActive(objTextCompleted, true);
    }
    // Ready for the extra-ticket offer; training prepares no ads at all.
    if (!training && ads) ads->LoadReward();
  } else {
    SetActive(objButtonBackTitle, true);
    if (!training && stage != 3) {
      PlaySE(SEID::Failed);
      SetActive(objTextFailed, true);
      SetActive(textCourseNumber, true);
    }
  }
  // 5. The end of a course or a training stage.
  if (stage == 3 || training) {
    SetActive(objButtonBackTitle, true);
    PlaySE(SEID::Result);
    SetActive(objTextResult, true);
    SetActive(textCourseNumber, !training);
  }

  // 6. Scores.
  data->totalScore = data->score1 + data->score2 + data->score3;
  SetText(textScore, Grouped(data->totalScore));
  SetText(textScore1, Grouped(data->score1));
  SetText(textScore2, stage == 1 ? "?" : Grouped(data->score2));
  SetText(textScore3, stage == 1 || stage == 2 ? "?" : Grouped(data->score3));
  for (const auto* row :
       {&textScore1Capt, &textScore2Capt, &textScore3Capt, &textScore1, &textScore2, &textScore3})
    SetActive(*row, !training);

  // 7. Shot figures.
  SetText(textGoalRate, RateText(data->numOfGoal, data->numOfShot));
  SetText(textGoalNum, RateCountText(data->numOfGoal, data->numOfShot));
  SetText(textSwishRate, RateText(data->numOfSwish, data->numOfGoal));
  SetText(textSwishNum, RateCountText(data->numOfSwish, data->numOfGoal));
  SetText(textMaxCombo, std::to_string(data->numOfMaxCombo));

  // 8. Retry buttons.
  SetActive(objButtonRetry, true);
  const bool stageRetryOffered = !training && !custom && stage == 2;
  SetActive(buttonRetryThisStage, stageRetryOffered);
  SetActive(ticketButtonArea, stageRetryOffered);
  if (stageRetryOffered && buttonRetryThisStage)
    buttonRetryThisStage->interactable =
        data->numOfRetry < DataManager::MaxRetry && data->numOfTicketFree >= 1;

  // 9. The ways on.
  bool lb = !completed;
  bool next = completed;
  if (stage == 3) {
    lb = true;
    next = false;
  }
  bool share = stage == 3;
  if (training) lb = next = share = false;
  if (custom) {
    // A custom course has no leaderboard, but where it would have shown, the course has ended.
    if (lb) data->isEndCourse = true;
    lb = false;
  }
  SetActive(objButtonLB, lb);
  SetActive(objButtonNext, next);
  SetActive(objButtonShare, share);

  // 10. Filler and row layout.
  ArrangeButtonRow();

  // 11.–12. Grade.
  data->rankNow = data->DetermineRank(data->totalScore);
  numOfRankBonus = 0;
  if (IsActive(objButtonLB)) {
    data->isEndCourse = true;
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
  if (training) {
    data->isEndCourse = true;
    return;
  }

  // 14.–18. Records and the server.
  SetActive(canvGpButtonArea, false);
  bool save = false;
  if (numOfRankBonus > 0 && stage == 3) {
    data->SetCourseBestRank(data->rankNow);
    rankBonusDue_ = true;
    save = true;
  }
  if (data->GetCourseBestScore() < data->totalScore) {
    data->isBestScore = true;
    data->SetCourseBestScore(data->totalScore);
    data->SaveBestCourseScore();
    if (stage == 3 && data->ShownReviewCourseNumber < data->currentCourse && data->rankNow >= 5) {
      data->SetAndSaveShownReviewCourseNumber(data->currentCourse);
      isShowStoreReview = true;
    }
    save = true;
  }
  const bool stageBest = data->CheckStageBestAndSaveStageScore();
  if (data->appearedStageType < data->stageType) {
    data->appearedStageType = data->stageType;
    data->SaveAppearedStageType();
    save = true;
  }
  // Every stage is sent, a new best or not: the answer is what shows the player's world rank.
  SendScore();
  if (save || stageBest) data->SaveDataToDisk();

  // 19. Show what follows.
  if (stage == 3 && numOfRankBonus > 0) {
    RunRankBonusSequence();
  } else {
    ShowWithoutRankBonus();
  }

  // 20. Interstitial on the way out: never between the stages of a course that goes on.
  if (completed && stage != 3) {
    isInsteHit = false;
  } else {
    isInsteHit = ads && ads->IsHitInterstitialDisplay();
    if (isInsteHit) ads->LoadInste();
  }
}

void Result::ShowWithoutRankBonus() {
  SetActive(canvGpButtonArea, true);
  if (canvGpButtonArea) canvGpButtonArea->alpha = 1.0f;
  SetButtonRowInput(true);
  if (IsActive(textRankCapt)) {
    SetActive(rectTextRank, true);
    if (canvGpTextRank) canvGpTextRank->alpha = 1.0f;
    if (rectTextRank) rectTextRank->transform().SetLocalScale(glm::vec3(1.0f));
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

void Result::ArrangeButtonRow() {
  if (!canvGpButtonArea) return;
  SetActive(objDummy, false);
  engine::GameObject& row = canvGpButtonArea->gameObject();
  int visible = 0;
  for (const auto& child : row.children())
    if (child->activeSelf()) ++visible;
  if (visible < 3) SetActive(objDummy, true);

  // Visible elements share the row in equal slots, left to right in their order.
  std::vector<engine::RectTransform*> slots;
  for (const auto& child : row.children())
    if (child->activeSelf())
      if (auto* rect = child->GetComponent<engine::RectTransform>()) slots.push_back(rect);
  const auto* rowRect = row.GetComponent<engine::RectTransform>();
  if (slots.empty() || !rowRect) return;
  const float slotWidth = rowRect->size().x / static_cast<float>(slots.size());
  constexpr float Gap = 24.0f;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    engine::RectTransform& rect = *slots[i];
    const float height = rect.sizeDelta.y;
    rect.anchorMin = rect.anchorMax = {0.0f, 0.5f};
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {slotWidth * (static_cast<float>(i) + 0.5f), 0.0f};
    rect.sizeDelta = {std::min(slotWidth - Gap, 320.0f), height};
  }
}

void Result::SetButtonRowInput(bool on) {
  if (!canvGpButtonArea) return;
  canvGpButtonArea->interactable = on;
  canvGpButtonArea->blocksRaycasts = on;
}

void Result::RunRankBonusSequence() {
  if (canvGpTextRank) canvGpTextRank->alpha = 0.0f;
  if (rectTextRank) rectTextRank->transform().SetLocalScale(glm::vec3(RankGroupStartScale));
  SetActive(rectTextRank, true);
  if (rectRankBonus) rectRankBonus->transform().SetLocalScale(glm::vec3(0.0f));
  SetActive(rectRankBonus, true);
  if (canvGpButtonArea) canvGpButtonArea->alpha = 0.0f;
  SetButtonRowInput(false);
  SetActive(canvGpButtonArea, true);
  SetActive(ticketButtonArea, true);
  if (ticketButtonArea) ticketButtonArea->ReDraw(0);

  // Real time: the show keeps its pace whatever the game clock does.
  if (canvGpTextRank)
    engine::FadeAlpha(*canvGpTextRank, 1.0f, RankGroupFadeSeconds)
        .SetDelay(RankGroupDelay)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true);
  if (rectTextRank)
    Tweens()
        .Scale(rectTextRank->transform(), glm::vec3(1.0f), RankGroupDropSeconds)
        .SetDelay(RankGroupDelay)
        .SetEase(engine::Ease::OutBounce)
        .SetUpdate(true);
  if (rectRankBonus) {
    Tweens()
        .Scale(rectRankBonus->transform(), glm::vec3(1.0f), BadgePopSeconds)
        .SetDelay(BadgeDelay)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true)
        .OnComplete(engine::BindToLife<>(*this, [this] { PayRankBonus(); }));
  } else {
    PayRankBonus();
  }

  AdsManager* ads = AdsManager::Instance();
  isDispRankBonusPlus = numOfRankBonus >= RankBonusPlusMinimum && ads && ads->IsRewardAdsReady();
  StartCoroutine(ButtonRowAfterRankBonus());
  // With an offer on screen the end-of-game ad waits for the offer's outcome.
  if (!isDispRankBonusPlus) StartCoroutine(EndOfGameAd(ButtonsBackAfterBonus));
}

void Result::PayRankBonus() {
  if (!rankBonusDue_ || rankBonusPaid_) return;
  rankBonusPaid_ = true;
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->AddTicketFree(numOfRankBonus);
  if (ticketButtonArea) ticketButtonArea->PlusTicketWithAnime();
  InsertTicketLog(numOfRankBonus, ticketKindRankBonus_);
}

engine::Task Result::ButtonRowAfterRankBonus() {
  co_await engine::WaitForSeconds(ButtonsBackAfterBonus);
  StartCoroutine(CaptureShareImage(ShareCaptureAfterBonus));
  if (canvGpButtonArea)
    engine::FadeAlpha(*canvGpButtonArea, 1.0f, ButtonRowFadeSeconds)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .OnComplete(engine::BindToLife<>(*this, [this] {
          SetButtonRowInput(true);
          if (isShowStoreReview) CheckAndShowStoreReview();
        }));
  if (isDispRankBonusPlus) ShowRankBonusPlus(numOfRankBonus);
}

void Result::ShowRankBonusPlus(int n) {
  SetText(textNumTicketRankBonusPlus, std::to_string(n));
  numOfBonusTickets = n;
  isRankBonusPlusClaimed_ = false;
  if (!canvGpRankBonusPlus) return;
  canvGpRankBonusPlus->alpha = 0.0f;
  canvGpRankBonusPlus->interactable = false;
  canvGpRankBonusPlus->blocksRaycasts = false;
  if (rectRankBonusPlus) rectRankBonusPlus->transform().SetLocalScale(glm::vec3(0.0f));
  SetActive(canvGpRankBonusPlus, true);
  engine::FadeAlpha(*canvGpRankBonusPlus, 1.0f, OfferFadeSeconds)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true);
  auto takeInput = engine::BindToLife<>(*this, [this] {
    if (!canvGpRankBonusPlus || isRankBonusPlusClaimed_) return;
    canvGpRankBonusPlus->interactable = true;
    canvGpRankBonusPlus->blocksRaycasts = true;
  });
  if (rectRankBonusPlus) {
    Tweens()
        .Scale(rectRankBonusPlus->transform(), glm::vec3(1.0f), OfferPopSeconds)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true)
        .OnComplete(std::move(takeInput));
  } else {
    takeInput();
  }
}

void Result::OnClickRankBonusTicketsClaim() {
  if (isRankBonusPlusClaimed_) return;
  isRankBonusPlusClaimed_ = true;
  if (canvGpRankBonusPlus) {
    canvGpRankBonusPlus->interactable = false;
    canvGpRankBonusPlus->blocksRaycasts = false;
    engine::FadeAlpha(*canvGpRankBonusPlus, 0.0f, OfferFadeSeconds)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true);
  }
  PlaySE(SEID::ButtonOn);
  isInsteHit = false;  // no interstitial after a rewarded video

  // The reward belongs to the wallet, not to this panel: it is paid even if the panel has gone
  // by the time the video reports back.
  const int tickets = numOfBonusTickets;
  const int kind = ticketKindRankBonusPlus_;
  auto answered = std::make_shared<bool>(false);
  engine::Ref<Result> self(this);
  auto rewardEnd = [self, tickets, kind, answered](bool earned) {
    if (*answered) return;
    *answered = true;
    if (earned) {
      if (DataManager* data = DataManager::Instance()) data->AddTicketFree(tickets);
      if (self && self->ticketButtonArea) self->ticketButtonArea->PlusTicketWithAnime();
      PlaySE(SEID::GoalIn);
      InsertTicketLog(tickets, kind);
    }
    if (self) self->StartCoroutine(self->EndOfGameAd(EndAdAfterReward));
  };
  AdsManager* ads = AdsManager::Instance();
  const bool shown = ads && ads->ShowReward(rewardEnd);
  // No video came: nothing was earned, and the end-of-game ad still follows.
  if (!shown) rewardEnd(false);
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

engine::Task Result::CaptureShareImage(double seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  co_await engine::WaitForEndOfFrame{};
  engine::Renderer* renderer = engine::Renderer::Current();
  engine::Image capture;
  if (!renderer || !renderer->Capture(capture)) {
    engine::Log::Info("result: no picture of the screen (nothing is drawn), so there is nothing to share");
    co_return;
  }
  if (!rectContentArea) co_return;
  // Bottom-left, top-left, top-right, bottom-right in screen pixels.
  const std::array<glm::vec2, 4> corners = rectContentArea->GetWorldCorners();
  const int x = static_cast<int>(corners[0].x);
  const int y = static_cast<int>(corners[0].y);
  const int width = static_cast<int>(corners[2].x - corners[1].x);
  const int height = static_cast<int>(corners[1].y - corners[0].y);
  engine::Image block = engine::CopyScreenRect(capture, x, y, width, height);
  if (block.Empty()) {
    engine::Log::Info("result: the content area is off the screen, so there is nothing to share");
    co_return;
  }
  screenShot = std::make_shared<engine::Texture>(std::move(block));
  screenShot->keepPixels = true;  // shared as a JPEG after it was shown
  if (rawImageShare) {
    rawImageShare->texture = screenShot;
    rawImageShare->gameObject().SetActive(true);
  }
}

void Result::PushedShareButton() {
  PlaySE(SEID::ButtonOn);
  if (!screenShot || screenShot->image().Empty()) {
    engine::Log::Info("share: no picture of the result yet, nothing shared");
    return;
  }
  engine::PlatformServices* platform = engine::PlatformServices::Current();
  const std::string path = GetPathForSaveShareImage();
  if (!platform || path.empty()) return;
  const auto jpeg = engine::ImageCodec::EncodeJpeg(screenShot->image());
  if (!jpeg || !engine::Files::CreateDirectories(engine::Files::ParentOf(path)) ||
      !engine::Files::WriteBytes(path, *jpeg)) {
    engine::Log::Warning("share: cannot write " + path);
    return;
  }
  std::string text;
  AppManager* app = AppManager::Instance();
  if (app && app->WebConfig())
    text = app->WebConfig()->GetShareText() + " " + app->WebConfig()->GetShareURL();
  const engine::ShareOutcome outcome = platform->share.ShareFile(path, text);
  // The desktop has no share sheet: tell the player where the picture went.
  if (app && !outcome.message.empty()) app->ShowCommonMessageDialog(outcome.message);
}

void Result::SendScore() {
  DataManager* data = DataManager::Instance();
  if (!data || data->UserID.empty()) return;
  AppManager* app = AppManager::Instance();
  WebRequestManager* web = app ? app->WebRequest() : nullptr;
  if (!web) return;
  int course = data->currentCourse;
  int s1 = -1, s2 = -1, s3 = -1, best = -1;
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
}

void Result::CallbackSendScore(const WebRequestData* data) {
  if (!data || data->errcd != 0) return;
  if (AppManager* app = AppManager::Instance()) app->SetTotalRankText(*this, textRankingRank);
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
  if (!PayForReplay()) return;
  DataManager* data = DataManager::Instance();  // paying found it
  isRetryingThisStage_ = true;
  // The paid replay always follows: nothing else on the panel may start a scene change first.
  if (canvGp) canvGp->interactable = false;
  if (ticketButtonArea) ticketButtonArea->MinusTicketWithAnime();
  StartCoroutine(RetryThisStageAfterDelay());
  SetText(textRetryNumOfTimes,
          "(" + std::to_string(data->numOfRetry + 1) + "/" + std::to_string(DataManager::MaxRetry) + ")");
  PlaySE(SEID::Unlock);
  if (data->LogMng) data->LogMng->UpdateCourseRecoreClearEndDt();
}

engine::Task Result::RetryThisStageAfterDelay() {
  co_await engine::WaitForSecondsRealtime(RetryThisStageDelaySeconds);
  if (gameCtrl.PushedRetryThisStage) gameCtrl.PushedRetryThisStage(true);
}
