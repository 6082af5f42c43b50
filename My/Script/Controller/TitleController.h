#pragma once

#include <string>

#include "My/Script/Controller/ControllerBase.h"
#include "My/Script/Manager/GamePhase.h"

namespace engine {
class Text;
}
class TicketButtonArea;
class TimeEventDialog;
class TimeGiftButton;
class WallMatChanger;

// The title scene, the hub of the game: resets the last run, shows the ranks, the version, the
// tickets and the time gift, and opens every menu as a dialog scene over itself.
class TitleController : public ControllerBase {
 public:
  // A time gift holds this many tickets.
  static constexpr int GiftTickets = 3;
  // Tween id of the first title's banner sequence (kept in idTweenCommon while it waits).
  static constexpr int BannerSequenceId = 61001;

  engine::Ref<engine::Text> textRank;
  engine::Ref<engine::Text> textRankHoops;
  engine::Ref<WallMatChanger> wallMatChanger;
  engine::Ref<TicketButtonArea> ticketButtonArea;
  engine::Ref<TimeEventDialog> timeEventDialog;
  engine::Ref<TimeGiftButton> timeGiftButton;
  engine::Ref<engine::Text> textVersion;
  // Shown only when the data folder cannot be written: nothing of this run will be kept.
  engine::Ref<engine::Text> textNotSaved;

  void EndFadeIn() override;

  // 0: the course list; any other value: the HOOP-9 panel of the selection dialog.
  void OnClickPlay(int menuIndex);
  void OnClickRanking();
  void OnClickRankingHoops();
  void OnClickSettings();
  void OnClickTraining();
  void OnClickTovrin();
  void OnClickGiftButton();
  // The gift dialog's claim: the gift's video, and the tickets once it has been watched.
  void ClaimGift();

  // Play is refused where the privacy regulation applies and no ad may be shown.
  bool CanPlayGame() const;
  void ShowCannotPlay();
  void ChangeWallMaterial();

 protected:
  void AwakeController() override;

 private:
  // Plays ButtonOn, sets the phase and opens the dialog; the phase returns to Title when the
  // dialog starts to hide, unless `startHidden` takes that step over.
  void OpenDialog(GamePhase phase, const std::string& scene, std::function<void()> startHidden = nullptr);
  void CancelBannerSequence();
  void SettingsReturn();
};
