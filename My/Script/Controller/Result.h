#pragma once

#include <glm/glm.hpp>
#include <string>

#include "My/Script/Controller/CourseGameLink.h"
#include "My/Script/DataClass/WebRequestData.h"
#include "My/Script/Manager/LogManager.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class RawImage;
class RectTransform;
class Text;
}  // namespace engine
class TicketButtonArea;
struct ResultSituation;

// The panel over a course or training stage once its time is up: scores, shot figures and at the
// end of a course its rank letter; it saves the records, sends the scores, pays the rank bonus,
// prepares the share picture and leads on (next stage, retry, stage retry for a ticket,
// leaderboard, share, title), through an interstitial when one is due. Its rules are in
// ResultRules.h; the records, the bonus show and the share picture have files of their own.
class Result : public engine::Component {
 public:
  static constexpr const char* ShareImageFileName = "Brondel_SS.jpg";
  static constexpr double RetryThisStageDelaySeconds = 0.2;

  // Set in the scene. The panel's canvas group carries its Animator ("Idol", "Show").
  CourseGameLink gameCtrl;
  engine::Ref<engine::CanvasGroup> canvGp;
  engine::Ref<engine::GameObject> objTextFailed, objTextCompleted, objTextResult;
  engine::Ref<engine::Text> textCourseNumber;
  engine::Ref<engine::Text> textScore;
  engine::Ref<engine::Text> textScore1Capt, textScore2Capt, textScore3Capt;
  engine::Ref<engine::Text> textScore1, textScore2, textScore3;
  engine::Ref<engine::Text> textGoalRate, textGoalNum, textSwishRate, textSwishNum, textMaxCombo;
  engine::Ref<engine::Text> textRankCapt, textRank;
  engine::Ref<engine::RectTransform> rectTextRank;
  engine::Ref<engine::CanvasGroup> canvGpTextRank;
  engine::Ref<engine::RectTransform> rectRankBonus;
  engine::Ref<engine::Text> textRankBonusNum;
  engine::Ref<engine::CanvasGroup> canvGpRankBonusPlus;
  engine::Ref<engine::RectTransform> rectRankBonusPlus;
  engine::Ref<engine::Text> textNumTicketRankBonusPlus;
  engine::Ref<engine::Text> textRankingRank;
  engine::Ref<engine::GameObject> objButtonBackTitle, objButtonRetry, objButtonLB, objButtonNext,
      objButtonShare;
  engine::Ref<engine::Button> buttonRetryThisStage;
  engine::Ref<engine::Text> textRetryNumOfTimes;
  engine::Ref<engine::CanvasGroup> canvGpButtonArea;
  engine::Ref<engine::GameObject> objDummy;
  // The button row's faces: the main action's, and every other's.
  glm::vec4 colorMainButton{1.0f}, colorButton{1.0f};
  engine::Ref<TicketButtonArea> ticketButtonArea;
  engine::Ref<engine::RectTransform> rectContentArea;
  engine::Ref<engine::RawImage> rawImageShare;
  // The look of the moment: the "new best" badge by the score, and the burst behind the grade.
  engine::Ref<engine::GameObject> objNewBest;
  engine::Ref<engine::GameObject> objRankBurst;

  // State of the panel.
  bool isInsteHit = false;
  int tapCount = 0;
  int numOfBonusTickets = 0;
  engine::TexturePtr screenShot;

  // State of one showing.
  int numOfRankBonus = 0;
  bool isShowStoreReview = false;
  bool isDispRankBonusPlus = false;

  void Awake() override;
  void OnDestroy() override;

  virtual void ShowResult();

  // Buttons.
  void PushedNextButton();
  void PushedLBButton();
  void PushedExitButton();
  void PushedRetryButton();
  void OnClickRetryThisStage();
  void PushedShareButton();
  void OnClickRankBonusTicketsClaim();

  virtual void SendScore();

  // "77.8%" and "7/9"; "0%" and "0/0" when nothing was tried.
  static std::string RateText(int hits, int tries);
  static std::string RateCountText(int hits, int tries);
  // Where the share picture is written: the platform's temporary cache folder.
  static std::string GetPathForSaveShareImage();

  // The rank bonus of this showing has been added to the wallet.
  bool isRankBonusPaid() const { return rankBonusPaid_; }

 protected:
  // Pieces of a showing that the HOOP-9 result shares.
  void BeginShowing();  // nothing of an earlier showing's bonus is owed any more
  void OpenPanel();
  void ShowRank(int grade);
  // The score counts up to `total`; a new best is celebrated once it stands.
  void CountUpScore(int total, bool newBest);
  void BurstRank(double delay);
  void ArrangeButtonRow();
  // The button row and the rank at once, then the share picture, the review and the end ad.
  void ShowWithoutRankBonus();
  void RunRankBonusSequence();
  engine::Task ButtonRowAfterRankBonus();
  void PayRankBonus();
  void ShowRankBonusPlus(int n);
  engine::Task EndOfGameAd(double seconds);
  engine::Task StoreReviewAfter(double seconds);
  engine::Task CaptureShareImage(double seconds);
  engine::Task RetryThisStageAfterDelay();
  void Leave(bool toTitle);
  void SetButtonRowInput(bool on);
  static void CheckAndShowStoreReview();

  // The ticket-log kinds of the rank bonus and of the extra offer.
  int ticketKindRankBonus_ = LogManager::TicketKindCourseRankBonus;
  int ticketKindRankBonusPlus_ = LogManager::TicketKindCourseExtraOrHoopsRankBonus;
  // The best grade was stored with this showing: its bonus is owed.
  bool rankBonusDue_ = false;

 private:
  // The records, the score sent and the bonus owed (ResultRecords.cpp).
  void SaveRecordsAndSendScore(const ResultSituation& situation);
  void CallbackSendScore(const WebRequestData* data);
  void LeaveNow(bool toTitle);

  bool rankBonusPaid_ = false;
  bool isRetryingThisStage_ = false;
  bool isRankBonusPlusClaimed_ = false;
};
