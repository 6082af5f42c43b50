#pragma once

#include <string>

// One leaderboard row as the dialogs show it; the rank is worked out by the client.
struct RankingRowData {
  int rank = 0;
  std::string userID;  // decimal text
  int score = 0;
  std::string playerName;
};
