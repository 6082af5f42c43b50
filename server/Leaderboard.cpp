#include "server/Leaderboard.h"

#include <algorithm>
#include <limits>

namespace server {
namespace {

// Keys just before the first and just after the last player of a score.
RankKey FirstOfScore(std::int32_t score) {
  return {score, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min()};
}
RankKey LastOfScore(std::int32_t score) {
  return {score, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::max()};
}

}  // namespace

std::int64_t Leaderboard::RankOf(int board, std::int32_t userId) {
  auto standing = storage_.StandingOf(board, userId);
  return standing ? 1 + standing->higher : 0;
}

LeaderboardPage Leaderboard::Top(int board, int limit) {
  LeaderboardPage page;
  page.rows = storage_.RowsAfter(board, std::nullopt, limit);
  storage_.FillNames(page.rows);
  return page;
}

LeaderboardPage Leaderboard::AroundMe(int board, std::int32_t userId, int limit) {
  LeaderboardPage page;
  if (limit <= 0) return page;
  storage_.InSnapshot([&] {
    if (auto standing = storage_.StandingOf(board, userId)) Arrange(board, *standing, limit, page);
    // Names only for the rows shown: placing the page looks at up to three times as many.
    storage_.FillNames(page.rows);
  });
  return page;
}

void Leaderboard::Arrange(int board, const Standing& standing, int limit, LeaderboardPage& page) {
  const RankKey* me = &standing.key;
  page.playerRank = 1 + standing.higher;
  const std::int32_t score = me->score;

  std::vector<RankRow> tie;
  for (auto& row : storage_.RowsAfter(board, FirstOfScore(score), limit + 1)) {
    if (row.key.score != score) break;
    tie.push_back(std::move(row));
  }

  if (static_cast<int>(tie.size()) > limit) {
    auto before = storage_.RowsBefore(board, *me, limit - 1);
    std::erase_if(before, [&](const RankRow& r) { return r.key.score != score; });
    auto after = storage_.RowsAfter(board, *me, limit - 1);
    std::erase_if(after, [&](const RankRow& r) { return r.key.score != score; });
    int room = limit - 1;
    int takeBefore = std::min<int>(before.size(), room / 2);
    int takeAfter = std::min<int>(after.size(), room - takeBefore);
    takeBefore = std::min<int>(before.size(), room - takeAfter);
    for (int i = takeBefore - 1; i >= 0; --i) page.rows.push_back(std::move(before[i]));
    page.rows.push_back(RankRow{*me, {}});
    for (int i = 0; i < takeAfter; ++i) page.rows.push_back(std::move(after[i]));
    return;
  }

  const int room = limit - static_cast<int>(tie.size());
  auto above = storage_.RowsBefore(board, FirstOfScore(score), room + 1);  // nearest first
  auto below = storage_.RowsAfter(board, LastOfScore(score), room);
  int wantAbove = room / 2;
  if (static_cast<int>(below.size()) < room - wantAbove) wantAbove = room - static_cast<int>(below.size());
  int takeAbove = std::min<int>(wantAbove, above.size());
  // Never start the page inside a tie: take the rest of that tie when it fits, else leave
  // the whole tie off the page.
  if (takeAbove > 0 && takeAbove < static_cast<int>(above.size()) &&
      above[takeAbove].key.score == above[takeAbove - 1].key.score) {
    const std::int32_t cut = above[takeAbove - 1].key.score;
    int whole = takeAbove;
    while (whole < static_cast<int>(above.size()) && above[whole].key.score == cut) ++whole;
    // `above` holds room + 1 rows, so a tie running to its end may go on further up.
    bool tieEnds = whole < static_cast<int>(above.size()) || static_cast<int>(above.size()) <= room;
    if (tieEnds && whole <= room) {
      takeAbove = whole;
    } else {
      while (takeAbove > 0 && above[takeAbove - 1].key.score == cut) --takeAbove;
    }
  }
  int takeBelow = std::min<int>(below.size(), room - takeAbove);
  for (int i = takeAbove - 1; i >= 0; --i) page.rows.push_back(std::move(above[i]));
  for (auto& row : tie) page.rows.push_back(std::move(row));
  for (int i = 0; i < takeBelow; ++i) page.rows.push_back(std::move(below[i]));
}

}  // namespace server
