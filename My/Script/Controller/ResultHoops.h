#pragma once

#include "My/Script/Controller/Result.h"

class GameHoopsController;

// The panel over a finished HOOP-9 game: its one score, the swish rate and the HOOP-9 grade,
// always shown. It keeps the HOOP-9 best, sends it, shows the HOOP-9 position, pays the rank
// bonus and leads on (title, retry, leaderboard, share) like the course result, whose panel
// behaviour it shares; a round is retried from the pause panel, not from here.
class ResultHoops : public Result {
 public:
  // Set in the scene.
  engine::Ref<GameHoopsController> gameCtrlH;
  engine::Ref<engine::Text> textTypeName;

  ResultHoops();

  void ShowResult() override;
  void SendScore() override;

  // The HOOP-9 grade of a score.
  static int DetermineRank(int score);

 private:
  void CallbackSendScoreHoops(const WebRequestData* data);
};
