// The rank-bonus show of a result: the letter drops in, the badge pops and pays, the way on comes
// back, and the extra tickets for a rewarded video are offered.
#include <memory>

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/ResultPanel.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/Util/RefVisibility.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"

using namespace result_panel;
using ref_ui::SetActive;
using ref_ui::SetText;

// Puts letter, badge and button row into their start states, then schedules everything from this
// one moment. The letter fades in from 1.0 to 1.3 s and drops from 1.0 to 2.8 s, the badge pops
// from 3.0 to 3.6 s and pays as it ends, and the row's return is set for 3.8 s.
void Result::RunRankBonusSequence() {
  if (canvGpTextRank) canvGpTextRank->alpha = 0.0f;
  if (rectTextRank) rectTextRank->transform().SetLocalScale(glm::vec3(RankGroupStartScale));
  SetActive(rectTextRank, true);
  if (rectRankBonus) rectRankBonus->transform().SetLocalScale(glm::vec3(0.0f));
  SetActive(rectRankBonus, true);
  // The row is active but invisible, so its input has to be off as well, or unseen buttons could
  // be pressed; ButtonRowAfterRankBonus turns it on again.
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
    // Without a badge there is no tween whose end could pay, so the tickets are added at once.
    PayRankBonus();
  }

  // 1.0 + 1.8 * 0.3636 is about 1.65 s, the moment the bouncing letter first reaches its full-size
  // scale.
  BurstRank(RankGroupDelay + RankGroupDropSeconds * RankFirstLanding);

  AdsManager* ads = AdsManager::Instance();
  // Settled once, here, because both the end ad below and the coroutine after its wait go by it.
  // Two tickets bring no offer even with a video ready; three do.
  isDispRankBonusPlus = numOfRankBonus >= RankBonusPlusMinimum && ads && ads->IsRewardAdsReady();
  StartCoroutine(ButtonRowAfterRankBonus());
  // With an offer on screen the end-of-game ad waits for the offer's outcome.
  if (!isDispRankBonusPlus) StartCoroutine(EndOfGameAd(ButtonsBackAfterBonus));
}

// Adds the bonus to the wallet at most once per showing: it needs the due flag set when the
// records were saved, and the paid flag turns a second call away.
void Result::PayRankBonus() {
  if (!rankBonusDue_ || rankBonusPaid_) return;
  rankBonusPaid_ = true;
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->AddTicketFree(numOfRankBonus);
  if (ticketButtonArea) ticketButtonArea->PlusTicketWithAnime();
  InsertTicketLog(numOfRankBonus, ticketKindRankBonus_);
}

// Ends the show: starts the share capture, fades the row in and, if one was decided on, brings up
// the extra offer. Buttons and the store review wait for the fade to finish.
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

// Offers the same number of tickets again for a video: a bonus of 3 offers 3 more. The number is
// kept in numOfBonusTickets, where the claim picks it up.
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
  // The offer takes input only once it has popped to full size, and the claimed flag keeps a late
  // tween end from reopening an offer already taken.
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
  // Set before anything else so that a second tap cannot start another video or a second payment.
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
  // Amount and log kind are copied into the callback, which therefore needs no panel members to
  // pay.
  const int kind = ticketKindRankBonusPlus_;
  // Copies of the callback share this one flag. A plain bool captured by value would be separate
  // in each copy, and the ad's answer and the direct call below could then both count.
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
    // Runs whether or not the reward was earned, so the way on does not depend on watching to the
    // end.
    if (self) self->StartCoroutine(self->EndOfGameAd(EndAdAfterReward));
  };
  AdsManager* ads = AdsManager::Instance();
  const bool shown = ads && ads->ShowReward(rewardEnd);
  // No video came: nothing was earned, and the end-of-game ad still follows.
  if (!shown) rewardEnd(false);
}
