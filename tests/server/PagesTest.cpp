// Leaderboard pages: tables of boards, checked against a model of the full ordering and against
// the ranks the game's dialog works out from a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/server/ServerHarness.h"

namespace server::test {
namespace {

struct ModelRow {
  std::int32_t userId;
  std::int32_t score;
};

// The leaderboard dialog's rank rule for one page (rows in order, U = userrank).
std::vector<std::int64_t> RanksTheGameShows(const Reply& page, std::int32_t me) {
  const auto& s = page.scores;
  const std::int64_t U = page.userrank;
  const std::size_t n = s.size();
  std::vector<std::int64_t> rank(n, 0);
  std::int64_t M = -1, P = -2, R = 0, T = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (page.ids[i] == me) M = s[i];
    if (P != s[i] && P == M) T = R;
    R = P == s[i] ? R + 1 : 1;
    P = s[i];
  }
  if (n > 0 && s[n - 1] == M) T = R;
  std::int64_t F = -1;
  if (U > 0) {
    std::int64_t K = 0, C = n ? s[n - 1] : 0, N = R;
    for (std::size_t i = 0; i < n; ++i) {
      if (s[i] == M) {
        rank[i] = U, K = U, C = M, N = T;
        if (F < 0) F = static_cast<std::int64_t>(i);
      } else if (s[i] < M) {
        if (s[i] == C) ++N;
        else C = s[i], K += N, N = 1;
        rank[i] = K;
      }
    }
  }
  std::int64_t E = U - F, N = 0, C = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (U > 0 && s[i] == M) break;
    if (s[i] == C) ++N;
    else E += N, N = 1, C = s[i];
    rank[i] = E;
  }
  return rank;
}

class PagesTest : public BackendTest {
 protected:
  // Players 1..n with the given scores, in that order of reaching them; every third has a name.
  std::vector<ModelRow> Seed(int board, const std::vector<std::int32_t>& scores) {
    std::vector<ImportRow> rows;
    std::vector<ModelRow> model;
    for (std::size_t i = 0; i < scores.size(); ++i) {
      auto uid = static_cast<std::int32_t>(i + 1);
      rows.push_back({board, uid, scores[i], 1'000'000 + static_cast<std::int64_t>(i)});
      model.push_back({uid, scores[i]});
    }
    storage().Import(rows, 1);
    for (const auto& m : model) {
      if (m.userId % 3 == 0) storage().SetName(m.userId, "P" + std::to_string(m.userId));
    }
    std::stable_sort(model.begin(), model.end(), [](const ModelRow& a, const ModelRow& b) { return a.score > b.score; });
    return model;
  }

  static std::int64_t TrueRank(const std::vector<ModelRow>& model, std::int32_t score) {
    return 1 + std::count_if(model.begin(), model.end(), [&](const ModelRow& m) { return m.score > score; });
  }

  // What every page must be: one unbroken stretch of the ordering, names and ranks right.
  void ExpectStretch(const std::vector<ModelRow>& model, const Reply& page, std::int32_t me, int limit) {
    ASSERT_EQ(page.errcd, 0) << page.body;
    ASSERT_EQ(page.ids.size(), page.scores.size());
    ASSERT_EQ(page.ids.size(), page.names.size());
    ASSERT_LE(page.ids.size(), static_cast<std::size_t>(limit));
    if (page.ids.empty()) return;
    auto start = std::find_if(model.begin(), model.end(), [&](const ModelRow& m) { return m.userId == page.ids[0]; });
    ASSERT_NE(start, model.end());
    ASSERT_LE(static_cast<std::size_t>(start - model.begin()) + page.ids.size(), model.size());
    std::vector<std::int64_t> shown = RanksTheGameShows(page, me);
    for (std::size_t i = 0; i < page.ids.size(); ++i) {
      const ModelRow& m = *(start + static_cast<std::ptrdiff_t>(i));
      ASSERT_EQ(page.ids[i], m.userId) << "row " << i << " breaks the stretch";
      EXPECT_EQ(page.scores[i], m.score);
      EXPECT_EQ(page.names[i], m.userId % 3 == 0 ? "P" + std::to_string(m.userId) : "");
      EXPECT_EQ(shown[i], TrueRank(model, m.score)) << "row " << i << " shows a wrong rank";
    }
  }

  Reply Around(int course, std::int32_t me, int limit) {
    return client().Call("getranklist.php", {{"diu", std::to_string(me)},
                                             {"limit", std::to_string(limit)},
                                             {"course", std::to_string(course)},
                                             {"stage", "0"}});
  }
};

// Scores of n players: `runs` lists (score, count) from the top.
std::vector<std::int32_t> Runs(const std::vector<std::pair<std::int32_t, int>>& runs) {
  std::vector<std::int32_t> scores;
  for (auto [score, count] : runs) scores.insert(scores.end(), count, score);
  return scores;
}

std::vector<std::int32_t> Distinct(int n) {
  std::vector<std::int32_t> scores;
  for (int i = 0; i < n; ++i) scores.push_back(100000 - 10 * i);
  return scores;
}

TEST_P(PagesTest, AroundMePagesHoldThePlayerAndTheirWholeTie) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> scores;  // in the order the players reached them
    int playerIndex;                   // index into the board order
    int limit;
    int expectedRows;                  // -1: no fixed count
  };
  const std::vector<Case> cases = {
      {"middle of distinct scores", Distinct(150), 75, 100, 100},
      {"very top", Distinct(150), 0, 100, 100},
      {"very bottom", Distinct(150), 149, 100, 100},
      {"fewer players than the page", Distinct(7), 3, 100, 7},
      {"alone", Distinct(1), 0, 100, 1},
      // The top edge would fall inside a tie: the tie is taken whole when it fits, else left off.
      {"tie straddling the top edge, fits", Runs({{1000, 30}, {900, 40}, {800, 1}, {700, 1}, {600, 80}}), 71, 100, 100},
      {"tie straddling the top edge, too big", Runs({{1000, 90}, {900, 40}, {800, 1}, {700, 1}, {600, 80}}), 131, 100, -1},
      {"tie straddling the bottom edge", Runs({{1000, 60}, {900, 1}, {500, 60}}), 60, 100, 100},
      {"player inside a tie", Runs({{1000, 10}, {900, 12}, {800, 10}}), 15, 20, -1},
      {"tie larger than the page", Runs({{1000, 5}, {900, 30}, {800, 5}}), 20, 10, 10},
      {"tie larger than the page, player first of it", Runs({{1000, 5}, {900, 30}, {800, 5}}), 5, 10, 10},
      {"tie exactly the page", Runs({{1000, 5}, {900, 10}, {800, 5}}), 12, 10, 10},
      {"small page, ties either side", Runs({{50, 2}, {40, 3}, {30, 2}, {20, 3}, {10, 2}}), 6, 5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    if (IsSkipped()) return;
    const int course = 2;
    auto model = Seed(course, c.scores);
    const ModelRow me = model[c.playerIndex];
    Reply page = Around(course, me.userId, c.limit);
    ExpectStretch(model, page, me.userId, c.limit);
    EXPECT_EQ(page.userrank, TrueRank(model, me.score));
    EXPECT_NE(std::find(page.ids.begin(), page.ids.end(), me.userId), page.ids.end());
    auto tied = std::count_if(model.begin(), model.end(), [&](const ModelRow& m) { return m.score == me.score; });
    if (tied <= c.limit) {
      EXPECT_EQ(std::count(page.scores.begin(), page.scores.end(), me.score), tied) << "the tie is split";
    }
    if (c.expectedRows >= 0) {
      EXPECT_EQ(static_cast<int>(page.ids.size()), c.expectedRows);
    }
  }
}

TEST_P(PagesTest, TopPagesStartAtTheTopWithUserRankZero) {
  // The 100th and 101st players are tied: the page ends inside the tie, the ranks still hold.
  auto model = Seed(0, Runs({{5000, 3}, {4000, 96}, {3000, 4}, {2000, 20}}));
  Reply top = client().Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "0"}, {"stage", "0"}});
  ExpectStretch(model, top, 0, 100);
  EXPECT_EQ(top.userrank, 0);
  ASSERT_EQ(top.ids.size(), 100u);
  EXPECT_EQ(top.ids[0], model[0].userId);

  Reply few = client().Call("getranklist.php", {{"diu", "0"}, {"limit", "10"}, {"course", "0"}, {"stage", "0"}});
  ExpectStretch(model, few, 0, 10);
  EXPECT_EQ(few.ids.size(), 10u);

  Reply empty = client().Call("getranklist.php", {{"diu", "0"}, {"limit", "100"}, {"course", "4"}, {"stage", "0"}});
  EXPECT_EQ(empty.errcd, 0);
  EXPECT_TRUE(empty.hasLists);
  EXPECT_TRUE(empty.ids.empty());
}

BRONDEL_ON_EVERY_BACKEND(PagesTest);

}  // namespace
}  // namespace server::test
