// The menus against the real server on loopback: the game boots, gets its user id, and a
// player taps through the title into a course, or reads both leaderboards of seeded players.
#include <algorithm>
#include <map>

#include "My/Script/Controller/RankingDialogController.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/UIParts/RankingRow.h"
#include "engine/ui/RectTransform.h"
#include "server/Board.h"
#include "tests/game/MenuFixture.h"
#include "tests/server/ServerHarness.h"

namespace {
using server::test::Backend;
using server::test::RunningServer;
using server::test::ScratchDatabase;

// Standard competition ranks of a whole board: one more than the players above.
int RankOf(int score, const std::map<std::int32_t, int>& board) {
  return 1 + static_cast<int>(
                 std::count_if(board.begin(), board.end(), [&](const auto& e) { return e.second > score; }));
}
}  // namespace

class Leaderboard : public MenuTest {
 protected:
  void SetUp() override {
    std::string why;
    db = ScratchDatabase::Create(Backend::Sqlite, why);
    ASSERT_TRUE(db) << why;
    serverProcess = std::make_unique<RunningServer>(db->storage());
    BuildSettings s = BuildSettings::Current();
    s.DefaultAppSVURL = "http://127.0.0.1:" + std::to_string(serverProcess->port()) + "/ap/brondel/api/";
    BuildSettings::Set(s);
  }

  // Boots the game against the server until it holds the user id the server gave it.
  void BootWithUser() {
    Boot();
    ASSERT_TRUE(h.Until([] { return !DataManager::Instance()->UserID.empty(); }, 900) ||
                FramesUntilAnswered([] { return !DataManager::Instance()->UserID.empty(); }));
    me = std::stoi(data().UserID);
  }
  template <class F>
  bool FramesUntilAnswered(F&& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      h.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  // 130 players on `board`, in runs of three equal scores, some without a name, and the player
  // tied with one run.
  std::map<std::int32_t, int> Seed(int board, int top, int myScore) {
    std::vector<server::ImportRow> rows;
    std::map<std::int32_t, int> scores;
    for (int i = 0; i < 130; ++i) {
      const std::int32_t uid = 1000 + i;
      const int score = top - (i / 3) * 10;
      rows.push_back({board, uid, score, 1000 + i});
      scores[uid] = score;
    }
    rows.push_back({board, me, myScore, 5000});
    scores[me] = myScore;
    db->storage().Import(rows, 6000);
    for (int i = 0; i < 130; ++i)
      if (i % 5 != 2) db->storage().SetName(1000 + i, "Player " + std::to_string(i));
    return scores;
  }
  RankingDialogController& WaitForList() {
    auto* dialog = engine::FindObjectOfType<RankingDialogController>();
    EXPECT_TRUE(FramesUntilAnswered([&] {
      return dialog->listState() == RankingDialogController::ListState::List ||
             dialog->listState() == RankingDialogController::ListState::Error;
    }));
    EXPECT_EQ(dialog->listState(), RankingDialogController::ListState::List);
    h.Frames(3);
    return *dialog;
  }
  // Every row's rank is the player's standing on the whole board; the player's row is in view.
  // `rows` 0: as many as the server's around-me page holds.
  void ExpectRanksAndMyRowInView(RankingDialogController& dialog, const std::map<std::int32_t, int>& board,
                                 std::size_t rows) {
    if (rows > 0) {
      ASSERT_EQ(dialog.listRankRowData.size(), rows);
    }
    ASSERT_FALSE(dialog.listRankRowData.empty());
    int mine = 0;
    for (const RankingRowData& r : dialog.listRankRowData) {
      EXPECT_EQ(r.rank, RankOf(r.score, board)) << r.userID;
      EXPECT_FALSE(r.playerName.empty());
      mine += r.userID == std::to_string(me);
    }
    ASSERT_EQ(mine, 1);
    ASSERT_TRUE(dialog.rowPlayer);
    EXPECT_EQ(dialog.rowPlayer->colorText, dialog.colorMe);
    // The row's top lies within the visible part of the list.
    const float top = -dialog.rowPlayer->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    const float offset = dialog.scrollContent->anchoredPosition.y;
    const float view = dialog.rectScrollView->rect().size.y;
    EXPECT_GE(top, offset);
    EXPECT_LE(top + 108.0f, offset + view);
  }

  std::unique_ptr<ScratchDatabase> db;
  std::unique_ptr<RunningServer> serverProcess;
  int me = 0;
};

TEST_F(Leaderboard, FromTheTitleThroughTheCourseListToStageOneOfCourseOne) {
  BootWithUser();
  Open("OnClickPlay0", "DialogCourseSelect");
  ASSERT_TRUE(h.Tap("CourseButton0"));
  ASSERT_TRUE(h.Until(
      [&] {
        return Loaded("Stage" + std::to_string(data().stage1Type)) && !Loaded("Title") &&
               AppManager::currentGamePhase == GamePhase::Game;
      },
      300));
  EXPECT_EQ(data().currentCourse, 1);
  EXPECT_EQ(data().stage, 1);
}

TEST_F(Leaderboard, BothBoardsShowTheSeededRanksInBothModesWithThePlayerInView) {
  BootWithUser();
  const auto total = Seed(server::kTotalBoard, 90000, 89950);  // tied with players 15 to 17
  const auto hoops = Seed(server::kHoop9Board, 5000, 4740);    // tied at rank 79
  data().dicCourseBestScore["1"] = 89950;
  engine::PlatformServices::Current()->prefs.SetInt("HoopsBest_1", 4740);

  data().SetAndSaveLastSelectedRankingTabIndex(0);
  data().SetAndSaveLastSelectedRanking100orMe(1);
  Open("OnClickRanking", "DialogRanking");
  ExpectRanksAndMyRowInView(WaitForList(), total, 0);
  ASSERT_TRUE(h.Tap("OnTop100OrMyRankSelected0"));
  ExpectRanksAndMyRowInView(WaitForList(), total, 100);
  Close("DialogRanking");

  Open("OnClickRankingHoops", "DialogRankingHoops");
  // The mode is shared: the HOOP-9 board opens on the top 100 too, with the player on it.
  ExpectRanksAndMyRowInView(WaitForList(), hoops, 100);
  ASSERT_TRUE(h.Tap("OnTop100OrMyRankSelected1"));
  ExpectRanksAndMyRowInView(WaitForList(), hoops, 0);
}

TEST_F(Leaderboard, AnAnswerForATabThePlayerHasLeftIsDropped) {
  BootWithUser();
  Seed(server::kTotalBoard, 90000, 1);
  const auto course2 = Seed(server::CourseBoard(2), 3000, 5);
  data().SetAndSaveLastSelectedRanking100orMe(0);
  Open("OnClickRanking", "DialogRanking");
  auto* dialog = engine::FindObjectOfType<RankingDialogController>();
  // Two tabs in one frame: the total's page is still on its way when course 2 is asked for.
  dialog->OnTabSelected(0);
  dialog->OnTabSelected(2);
  WaitForList();
  h.Frames(30);
  ASSERT_EQ(dialog->listRankRowData.size(), 100u);
  EXPECT_EQ(dialog->listRankRowData.front().score, 3000);
  EXPECT_EQ(dialog->Rows().size(), 100u);
  for (const RankingRow* row : dialog->Rows()) EXPECT_LE(row->score, 3000);
  (void)course2;
}
