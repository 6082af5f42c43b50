/*
 * Runs the title scene from its reset to the dialogs opened over it. The waking step clears the
 * previous run, the end of the fade-in starts the music and the banner, and the menu clicks go
 * through one helper that moves the shared game phase away from Title until the dialog starts to
 * hide. Here idTweenCommon holds an id while the first banner is waiting and 0 once it is shown or
 * cancelled, which tells a click whether there is a wait to cut short. Managers are looked up at
 * each use and tested for null, so a missing one drops only the steps that need it.
 */
#include "My/Script/Controller/TitleController.h"

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Objects/WallMatChanger.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/UIParts/TimeEventDialog.h"
#include "My/Script/UIParts/TimeGiftButton.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Text.h"

namespace {
void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}
void LoadWebConfig() {
  if (AppManager* app = AppManager::Instance()) app->LoadWebConfig();
}
// The ads the menus preload while a dialog is open; the leaderboards and the settings also
// prepare the launch ad.
void LoadBannerAndRect(bool withLaunchAd = false) {
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->LoadBanner();
    ads->LoadRect();
    if (withLaunchAd) ads->LoadLaunchAd();
  }
}
}  // namespace

void TitleController::AwakeController() {
  AppManager::currentGamePhase = GamePhase::Title;
  // The scale is global, so a slowed or stopped one from play would otherwise carry over into the
  // title.
  engine::Time::SetTimeScale(1.0);
  if (DataManager* data = DataManager::Instance()) {
    data->ResetData();
    data->ResetStageSceneName();
  }
  if (AppManager* app = AppManager::Instance()) {
    app->SetTotalRankText(*this, textRank);
    app->SetHoopsRankText(*this, textRankHoops);
  }
  if (timeEventDialog) timeEventDialog->gameObject().SetActive(false);
  // Without platform services the version reads "ver. ?" and the not-saved notice stays hidden,
  // since nothing is known about the folder.
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (textVersion)
    textVersion->text = (AppManager::IsJP() ? "バージョン " : "ver. ") +
                        (platform ? platform->device.appVersion() : std::string("?"));
  if (textNotSaved) {
    const bool lost = platform && !platform->persistentDataWritable;
    textNotSaved->gameObject().SetActive(lost);
    if (lost) {
      const std::string& folder = platform->folders.persistentData();
      textNotSaved->text = AppManager::IsJP() ? "進行状況を保存できません:\n" + folder + " に書き込めません"
                                              : "Progress can't be saved:\n" + folder + " is not writable";
    }
  }
  if (AdsManager* ads = AdsManager::Instance()) ads->LoadBanner();
}

void TitleController::EndFadeIn() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGMTitle();
  LoadWebConfig();
  DataManager* data = DataManager::Instance();
  if (!data) return;
  // The flag is kept in the data manager and not in this controller, so a later title that finds
  // it set shows the banner at once.
  if (data->IsTitleAlreadyShown) {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    return;
  }
  data->IsTitleAlreadyShown = true;
  // The first title of a run waits before its banner: a second to load it, two more to show.
  auto& tweens = engine::Engine::Current().tweens();
  // Both delayed calls carry this same id, so a single Kill stops whichever is pending: the outer
  // one half a second in, the inner one two seconds in.
  idTweenCommon = BannerSequenceId;
  tweens
      .DelayedCall(1.0, engine::BindToLife<>(*this,
                                             [this] {
                                               if (AdsManager* ads = AdsManager::Instance())
                                                 ads->LoadBanner();
                                               // Queued from inside the first call, so its two
                                               // seconds count from the load and the banner comes
                                               // about three seconds after the fade-in.
                                               engine::Engine::Current()
                                                   .tweens()
                                                   .DelayedCall(2.0, engine::BindToLife<>(
                                                                         *this,
                                                                         [this] {
                                                                           // Cleared as the wait ends, so that a later
                                                                           // OnClickPlay finds 0 and does not show the banner a
                                                                           // second time.
                                                                           idTweenCommon = 0;
                                                                           if (AdsManager* ads =
                                                                                   AdsManager::Instance())
                                                                             ads->ShowBanner();
                                                                         }))
                                                   .SetId(BannerSequenceId)
                                                   .SetLink(*this);
                                             }))
      .SetId(BannerSequenceId)
      .SetLink(*this);
}

// With no app or consent manager there is nobody to ask and play is allowed. CanShowAds counts
// only while IsGDPR is true; elsewhere a false answer does not block play.
bool TitleController::CanPlayGame() const {
  const AppManager* app = AppManager::Instance();
  const ConsentManager* consent = app ? app->ConsentMng() : nullptr;
  if (!consent) return true;
  return !(consent->IsGDPR() && !consent->CanShowAds());
}

void TitleController::OpenDialog(GamePhase phase, const std::string& scene,
                                 std::function<void()> startHidden) {
  PlaySE(SEID::ButtonOn);
  AppManager::currentGamePhase = phase;
  // The default touches only a static, so it does not need this controller. A caller passing its
  // own function must set the phase back itself, as SettingsReturn does.
  if (!startHidden) startHidden = [] { AppManager::currentGamePhase = GamePhase::Title; };
  LoadDialogScene(scene, nullptr, std::move(startHidden), nullptr);
}

// Only stops the wait. Whether the banner then appears is the caller's choice: OnClickPlay shows
// it at once, ShowCannotPlay leaves it out.
void TitleController::CancelBannerSequence() {
  if (idTweenCommon == 0) return;
  engine::Engine::Current().tweens().Kill(idTweenCommon);
  idTweenCommon = 0;
}

void TitleController::OnClickPlay(int menuIndex) {
  // Refused before the menu index is stored, so a blocked click leaves the earlier selection as it
  // was.
  if (!CanPlayGame()) {
    ShowCannotPlay();
    return;
  }
  if (DataManager* data = DataManager::Instance()) data->SelectedMenuIndex = menuIndex;
  OpenDialog(GamePhase::SelectCourse, "DialogCourseSelect");
  LoadWebConfig();
  // Killing the wait also drops the ShowBanner at its end, so the banner is brought forward here.
  if (idTweenCommon != 0) {
    CancelBannerSequence();
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
  }
  LoadBannerAndRect();
}

void TitleController::OnClickRanking() {
  OpenDialog(GamePhase::Ranking, "DialogRanking");
  LoadWebConfig();
  LoadBannerAndRect(true);
}

// Shares GamePhase::Ranking with OnClickRanking, so the phase alone does not tell which of the two
// dialogs is open.
void TitleController::OnClickRankingHoops() {
  OpenDialog(GamePhase::Ranking, "DialogRankingHoops");
  LoadWebConfig();
  LoadBannerAndRect(true);
}

void TitleController::OnClickSettings() {
  // Set before the dialog is opened, so the hook is in place by the time the settings can be used.
  if (DataManager* data = DataManager::Instance())
    data->CallWallMatChange = engine::BindToLife<>(*this, [this] { ChangeWallMaterial(); });
  OpenDialog(GamePhase::Settings, "DialogSettings",
             engine::BindToLife<>(*this, [this] { SettingsReturn(); }));
  LoadWebConfig();
  LoadBannerAndRect(true);
}

void TitleController::OnClickTraining() {
  OpenDialog(GamePhase::SelectTraining, "DialogTraining");
  LoadWebConfig();
  LoadBannerAndRect();
}

void TitleController::OnClickTovrin() {
  OpenDialog(GamePhase::TovrinWall, "DialogTovrinWall");
}

void TitleController::SettingsReturn() {
  AppManager::currentGamePhase = GamePhase::Title;
  if (ticketButtonArea) ticketButtonArea->ReDraw(0);
  if (timeGiftButton) timeGiftButton->DispOrHide();
  // After a data initialise the records are gone, and so are the ranks they earned.
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  // Only a negative best counts as no record; a best of 0 is a real score and keeps its rank.
  if (textRank && data->GetCourseBestScore(1) < 0) textRank->text = "---";
  // Starts at -1, so if the call below leaves it untouched the rank still reads "---".
  int hoopsBest = -1, hoopsRank = 0;
  data->GetBestHoopsScore(1, hoopsBest, hoopsRank);
  if (textRankHoops && hoopsBest < 0) textRankHoops->text = "---";
}

// Loads its scene directly because OpenDialog would play ButtonOn on top of the error sound.
void TitleController::ShowCannotPlay() {
  PlaySE(SEID::Error);
  AppManager::currentGamePhase = GamePhase::CannotPlay;
  LoadDialogScene(
      "CannotPlay", nullptr, [] { AppManager::currentGamePhase = GamePhase::Title; }, nullptr);
  CancelBannerSequence();
}

void TitleController::ChangeWallMaterial() {
  if (wallMatChanger) wallMatChanger->ChangeMaterial();
}

void TitleController::OnClickGiftButton() {
  PlaySE(SEID::ButtonOn);
  LoadWebConfig();
  // Requested on every click, due or not, so the video can load while the player is still reading
  // the dialog.
  if (AdsManager* ads = AdsManager::Instance()) ads->LoadReward();
  const bool due = timeGiftButton && timeGiftButton->CheckButtonEnableAndSetChargeTimeText();
  // A missing gift button counts as not due. The player is then told when the gift opens, and the
  // gift dialog stays closed.
  if (!due) {
    if (AppManager* app = AppManager::Instance(); app && DataManager::Instance())
      app->ShowCommonMessageDialog(DataManager::Instance()->GetGiftOpenDateTimeString());
    return;
  }
  if (!timeEventDialog) return;
  // AwakeController switched this object off, so it has to be active again before ShowDialog runs.
  timeEventDialog->gameObject().SetActive(true);
  timeEventDialog->ShowDialog(
      GiftTickets, [] { PlaySE(SEID::ButtonBack); }, engine::BindToLife<>(*this, [this] { ClaimGift(); }));
}

void TitleController::ClaimGift() {
  PlaySE(SEID::ButtonOn);
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return;
  // Checked before anything is paid or saved, so a claim made too early costs nothing and can be
  // repeated.
  if (!ads->IsRewardAdsReady()) {
    ads->ShowNotReadyVideoMessage();
    return;
  }
  // The gift is the player's once the video has been watched, whatever became of this screen
  // meanwhile (a late reward can come after the title has gone): the wallet pays it, the
  // counter only animates while the title is still there.
  engine::Ref<TitleController> self(this);
  ads->ShowReward([self](bool earned) {
    if (!earned) return;
    DataManager* data = DataManager::Instance();
    if (!data) return;
    // The dialog, the wallet and the log all take GiftTickets, so changing that constant keeps the
    // three in step.
    data->AddTicketFree(GiftTickets);
    data->SaveDtGiftTime(0);
    if (data->LogMng) data->LogMng->InsertTicketLog(GiftTickets, 1);
    PlaySE(SEID::GoalIn);
    if (self && self->ticketButtonArea) self->ticketButtonArea->PlusTicketWithAnime();
  });
}
