#pragma once

#include <string>

#include "My/Script/Controller/PausePanel.h"

class GameHoopsController;

// The pause panel of HOOP-9: from round 2 on, the current round again for one ticket, from the
// checkpoint its round started with.
class PauseHoops : public PausePanel {
 public:
  // Set in the scene.
  engine::Ref<GameHoopsController> gameCtrlH;
  engine::Ref<engine::Button> buttonRetryThisRound;

  void OnClickRetryThisRound() { OnClickReplay(); }

 protected:
  engine::Button* ReplayButton() const override;
  bool IsReplayOffered() const override;
  std::string StageTypeText() const override;
  void CallPause() override;
  void CallResume() override;
  void CallExit() override;
  void CallRetry() override;
  void CallReplay() override;
};
