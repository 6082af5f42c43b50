#pragma once

#include <string>

// One leaderboard row as the dialogs show it.
struct RankingRowData {
  int rank = 0;
  int userId = 0;
  int score = 0;
  std::string userName;
  bool isMe = false;
};
