#pragma once

#include <cstdint>
#include <vector>

#include "server/Storage.h"

namespace server {

struct LeaderboardPage {
  std::int64_t playerRank = 0;  // 0 on top pages and for players without a row
  std::vector<RankRow> rows;
};

// Ranks and pages over one board. A rank is the standard competition rank: one more than the
// number of players with a strictly higher score, so tied players share it.
class Leaderboard {
 public:
  explicit Leaderboard(Storage& storage) : storage_(storage) {}

  // 0 when the player has no row on the board.
  std::int64_t RankOf(int board, std::int32_t userId);
  LeaderboardPage Top(int board, int limit);
  // At most `limit` rows in board order, one unbroken stretch holding the player's row. All
  // players tied with the player are on the page when they fit; the page then starts at the
  // first player of a score, because the game counts the ranks of the rows above the player
  // back from the player's rank, one position per row (a tie at the top edge is taken whole
  // when it fits, else left off). When the player's tie alone is longer
  // than the page, the page is a window of that tie around the player.
  LeaderboardPage AroundMe(int board, std::int32_t userId, int limit);

 private:
  // The rows of the around-me page of the player at `standing`, without names.
  void Arrange(int board, const Standing& standing, int limit, LeaderboardPage& page);

  Storage& storage_;
};

}  // namespace server
