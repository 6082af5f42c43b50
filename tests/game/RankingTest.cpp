// The leaderboard dialogs: ranks worked out from a page, the player's row, the scroll to it, and
// the around-me guard. Pages are handed to the dialog's real answer handler.
#include "MenuFixture.h"
#include "My/Script/Controller/RankingDialogController.h"
#include "My/Script/UIParts/RankingRow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {
// Lies outside the ids that Page gives other players, which start at 100 and reach 199 on the
// longest page used here.
constexpr int Me = 4242;

// Builds parallel lists of equal length, as the answer handler requires. Row i gets the id 100 +
// i, except that myIndex gets Me; the default of -1 matches no row, so the player is absent.
// Page(10, {50, 40, 40, 30, 30, 20}, 3) yields the ids 100, 101, 102, 4242, 104 and 105.
WebRequestData Page(int userrank, const std::vector<int>& scores, int myIndex = -1) {
  WebRequestData d;
  d.userrank = userrank;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    d.list_userid.push_back(static_cast<int>(i) == myIndex ? Me : 100 + static_cast<int>(i));
    d.list_score.push_back(scores[i]);
    d.list_username.push_back("P" + std::to_string(i));
  }
  return d;
}
}  // namespace

class RankingTest : public MenuTest {
 protected:
  // Leaves the dialog open with its first request finished. Waiting for that matters: a failure
  // arriving later would replace the page a test has just handed over. The course 1 best is set
  // before opening, since without one the around-me board stays empty and asks for nothing.
  void OpenRanking() {
    Boot();
    data().UserID = std::to_string(Me);
    data().dicCourseBestScore["1"] = 30;
    Open("OnClickRanking", "DialogRanking");
    dialog = engine::FindObjectOfType<RankingDialogController>();
    // The request to the closed port ends in the error indicator; the pages below replace it.
    ASSERT_TRUE(
        h.Until([&] { return dialog->listState() != RankingDialogController::ListState::Connecting; }));
  }
  std::vector<int> Ranks() const {
    std::vector<int> ranks;
    for (const RankingRowData& r : dialog->listRankRowData) ranks.push_back(r.rank);
    return ranks;
  }
  RankingDialogController* dialog = nullptr;
};

// A userrank of 0 numbers the page from 1; otherwise the player's row anchors it. With userrank 10
// and the player at index 3, row 0 is 10 - 3 = 7. Equal scores take the rank of the first of them
// and the next score skips ahead: the two 40s at indexes 1 and 2 are both 8, the 30s are 10, and
// the 20 at index 5 is 12. If the player's score is not on the page, the first row follows
// userrank, so 10 gives 11.
TEST_F(RankingTest, RanksFollowTheServersRankAndShareTies) {
  OpenRanking();
  const struct {
    const char* what;
    WebRequestData page;
    std::vector<int> ranks;
  } cases[] = {
      {"top 100 with ties", Page(0, {900, 900, 800, 800, 800, 10}), {1, 1, 3, 3, 3, 6}},
      {"around me, the worked example", Page(10, {50, 40, 40, 30, 30, 20}, 3), {7, 8, 8, 10, 10, 12}},
      {"around me, the player first", Page(3, {70, 70, 60}, 0), {3, 3, 5}},
      {"around me, the player last", Page(8, {90, 80, 80, 75}, 3), {5, 6, 6, 8}},
      {"the player's score absent from the page", Page(10, {50, 40, 40, 20}), {11, 12, 12, 14}},
      {"a top-100 page with the player on it", Page(0, {50, 40, 40, 30}, 2), {1, 2, 2, 4}},
      {"an empty page", Page(0, {}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The handler works synchronously: ranks, state and indicators are checked before another
    // frame runs.
    dialog->CallbackGetRankList(&c.page);
    EXPECT_EQ(Ranks(), c.ranks);
    EXPECT_EQ(dialog->listState(), RankingDialogController::ListState::List);
    EXPECT_FALSE(dialog->objConnecting->activeSelf());
    EXPECT_FALSE(dialog->objError->activeSelf());
    dialog->AllocateNoneValue();
    h.Frames(2);
  }
}

TEST_F(RankingTest, ThePlayersRowIsColouredAndANamelessPlayerGetsTheDummyName) {
  OpenRanking();
  WebRequestData page = Page(10, {50, 40, 40, 30, 30, 20}, 3);
  // Index 1 belongs to id 101, which is why the dummy name is expected for 101 below.
  page.list_username[1] = "";
  dialog->CallbackGetRankList(&page);
  h.Frames(1);
  const std::vector<RankingRow*> rows = dialog->Rows();
  ASSERT_EQ(rows.size(), 6u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->colorText, i == 3 ? dialog->colorMe : dialog->colorNormal) << i;
    EXPECT_EQ(rows[i]->textRank->text, std::to_string(Ranks()[i]));
  }
  EXPECT_EQ(dialog->rowPlayer.Get(), rows[3]);
  EXPECT_EQ(rows[1]->textPlayerName->text, DataManager::DummyUserName(101));
  // The line above compares with the same function that makes the name, so these two checks pin
  // its form: "User-" at the start and six more characters, 11 in all.
  EXPECT_EQ(rows[1]->textPlayerName->text.rfind("User-", 0), 0u);
  EXPECT_EQ(rows[1]->textPlayerName->text.size(), 11u);
}

// Hard names and wide scores: every text at its own size, a long name cut with "…" before the
// score's column, and only the player's row tagged, its name starting after the tag.
TEST_F(RankingTest, NamesTagsAndScoresKeepToTheirColumnsAtFullSize) {
  OpenRanking();
  WebRequestData page = Page(0, {1234567, 1225430, 123456, 99999, 5}, 3);
  page.list_username[0] = "\uFF2D\uFF21\uFF38\uFF29\uFF2D\uFF35\uFF2D\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16";
  page.list_username[1] = "WWWWWWWWWWWWWWWW";
  page.list_username[2] = "\U0001F3C0Baller\U0001F3C0";
  page.list_username[3] = "WWWWWWWWWWWWWWWW";
  dialog->CallbackGetRankList(&page);
  h.Frames(2);
  const std::vector<RankingRow*> rows = dialog->Rows();
  ASSERT_EQ(rows.size(), 5u);
  // Rect sizes are in canvas units and pixelSize() is in pixels; this factor converts between
  // them.
  const float scale = dialog->GetComponent<engine::Canvas>()->EffectiveScaleFactor();
  // Returns the left and right edges in the plate's coordinates, taking the anchored position as
  // the centre of the text, measured from the plate's left or right side. On a plate 600 wide, a
  // score at x = -80 with width 120 has its centre at 520 and spans 460 to 580.
  auto edges = [](const engine::Text& t, bool fromRight, float parentWidth) {
    const auto* r = t.GetComponent<engine::RectTransform>();
    const float centre = (fromRight ? parentWidth : 0.0f) + r->anchoredPosition.x;
    return std::make_pair(centre - r->sizeDelta.x / 2, centre + r->sizeDelta.x / 2);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const RankingRow& row = *rows[i];
    const float plate = row.imagePlate->GetComponent<engine::RectTransform>()->rect().size.x;
    const auto name = edges(*row.textPlayerName, false, plate), score = edges(*row.textScore, true, plate);
    EXPECT_LE(name.second, score.first);
    EXPECT_EQ(row.textPlayerName->renderedFontSize(), row.textPlayerName->fontSize);
    EXPECT_EQ(row.textScore->renderedFontSize(), row.textScore->fontSize);
    EXPECT_LE(row.textPlayerName->pixelSize().x, (name.second - name.first) * scale + 1);
    // Rows 0, 1 and 3 have names too wide for the column, so their shown text must differ from the
    // full one. The names in rows 2 and 4 fit and must appear unchanged.
    const bool long_ = i <= 1 || i == 3;
    EXPECT_EQ(row.textPlayerName->shownText() != row.textPlayerName->text, long_);
    EXPECT_EQ(row.objTagMine->activeSelf(), i == 3);
    if (i == 3) {
      const auto tag = row.objTagMine->GetComponent<engine::RectTransform>();
      EXPECT_GE(name.first, tag->anchoredPosition.x + tag->sizeDelta.x / 2);
    }
  }
}

TEST_F(RankingTest, AFailedOrMalformedAnswerShowsTheErrorWithAnEmptyList) {
  OpenRanking();
  WebRequestData unequal = Page(0, {3, 2, 1});
  // Three ids and three scores against two names: lists of unequal length are rejected as a whole,
  // not shown up to the shortest.
  unequal.list_username.pop_back();
  WebRequestData refused = Page(0, {3, 2, 1});
  refused.errcd = 1;
  const WebRequestData* answers[] = {nullptr, &unequal, &refused};
  for (const WebRequestData* a : answers) {
    // Puts the dialog back into its connecting state, so each answer has to switch the indicators
    // itself.
    dialog->RequestGetRankList();
    EXPECT_TRUE(dialog->objConnecting->activeSelf());
    dialog->CallbackGetRankList(a);
    h.Frames(1);
    EXPECT_EQ(dialog->listState(), RankingDialogController::ListState::Error);
    EXPECT_TRUE(dialog->objError->activeSelf());
    EXPECT_FALSE(dialog->objConnecting->activeSelf());
    EXPECT_TRUE(dialog->Rows().empty());
  }
}

TEST_F(RankingTest, TheScrollPutsThePlayerFiveRowsAboveTheBottomAndAShortListStaysPut) {
  OpenRanking();
  std::vector<int> scores;
  for (int i = 0; i < 100; ++i) scores.push_back(10000 - i);
  const WebRequestData longPage = Page(51, scores, 50);
  dialog->CallbackGetRankList(&longPage);
  h.Frames(3);
  const float view = dialog->rectScrollView->rect().size.y;
  const float rowH = dialog->rowPlayer->GetComponent<engine::RectTransform>()->rect().size.y;
  // 50 * rowH is the top of the player's row. Subtracting the view puts that top at the view's
  // bottom edge, and five rows more lift it, leaving room for the row itself and four below. With
  // rows of 80 and a view of 800 this gives 4000 - 800 + 400 = 3600.
  const float expected = 50 * rowH - view + 5 * rowH;
  EXPECT_NEAR(dialog->scrollContent->anchoredPosition.y, expected, 0.5f);
  EXPECT_TRUE(dialog->scrollRect->inertia);

  // Near the end the offset stops where the last row meets the bottom of the view.
  const WebRequestData lastPage = Page(100, scores, 99);
  dialog->CallbackGetRankList(&lastPage);
  h.Frames(3);
  EXPECT_NEAR(dialog->scrollContent->anchoredPosition.y, 100 * rowH - view, 0.5f);

  // The scroll bar: at the foot of its track at the end of the list, a tenth of it long for a
  // hundred rows in a view of about ten.
  auto* thumb = engine::GameObject::Find("ScrollThumb");
  ASSERT_NE(thumb, nullptr);
  auto* bar = thumb->GetComponent<engine::RectTransform>();
  const float track = bar->transform().parent()->gameObject().GetComponent<engine::RectTransform>()->rect().size.y;
  EXPECT_TRUE(thumb->activeSelf());
  // The thumb takes the share of the track that the view takes of the list, but never less than
  // 48. With ten of a hundred rows in view, a track of 800 gives 80, while one of 400 would give
  // 40 and is raised to 48.
  EXPECT_NEAR(bar->sizeDelta.y, std::max(48.0f, track * view / (100 * rowH)), 1.0f);
  // The thumb's offset runs negative downwards from the top of the track, so its negated value
  // plus the length is the lower edge.
  EXPECT_NEAR(-bar->anchoredPosition.y + bar->sizeDelta.y, track, 1.0f);
  dialog->scrollContent->anchoredPosition.y = 0.0f;
  h.Frames(1);
  EXPECT_NEAR(bar->anchoredPosition.y, 0.0f, 1.0f);

  // Three rows are shorter than the view, so the same formula would go below zero; the offset has
  // to stop at 0.
  const WebRequestData shortPage = Page(2, {9, 8, 7}, 1);
  dialog->CallbackGetRankList(&shortPage);
  h.Frames(3);
  EXPECT_FLOAT_EQ(dialog->scrollContent->anchoredPosition.y, 0.0f);
  // More frames run so that a delayed scroll or leftover movement would show.
  h.Frames(30);
  EXPECT_FLOAT_EQ(dialog->scrollContent->anchoredPosition.y, 0.0f);
  EXPECT_FALSE(thumb->activeSelf());  // the whole list is in view
}

TEST_F(RankingTest, AroundMeWithoutACourseOneBestSendsNothingAndStaysEmpty) {
  Boot();
  data().UserID = std::to_string(Me);
  // 1 selects the around-me board and 0 the top 100. It is saved before the dialog opens, so the
  // first board shown is already around me.
  data().SetAndSaveLastSelectedRanking100orMe(1);
  Open("OnClickRanking", "DialogRanking");
  auto* d = engine::FindObjectOfType<RankingDialogController>();
  // Had a request gone out, the state would now be Connecting or Error; Empty shows that none was
  // sent.
  h.Frames(10);
  EXPECT_EQ(d->listState(), RankingDialogController::ListState::Empty);
  EXPECT_FALSE(d->objConnecting->activeSelf());
  EXPECT_FALSE(d->objError->activeSelf());
  // The empty list says which board it is and why it is empty.
  ASSERT_TRUE(d->objNoEntries->activeSelf());
  EXPECT_NE(d->textNoEntries->text.find("You have no score on the total ranking"), std::string::npos);
  ASSERT_TRUE(h.Tap("OnTabSelected2"));
  EXPECT_NE(d->textNoEntries->text.find("no score on course 2"), std::string::npos);
  EXPECT_NE(d->textNoEntries->text.find("Play course 2"), std::string::npos);
  // A board nobody has played.
  const WebRequestData empty = Page(0, {});
  // An empty page that did arrive gives a different message from the guard: nobody has a score,
  // rather than the player having none.
  d->CallbackGetRankList(&empty);
  EXPECT_TRUE(d->objNoEntries->activeSelf());
  EXPECT_NE(d->textNoEntries->text.find("No one has a score on course 2"), std::string::npos);
  ASSERT_TRUE(h.Tap("OnTabSelected0"));
  // Top 100 needs no score of the player's: the request goes out.
  ASSERT_TRUE(h.Tap("OnTop100OrMyRankSelected0"));
  EXPECT_EQ(data().LastSelectedRanking100orMe, 0);
  EXPECT_EQ(d->listState(), RankingDialogController::ListState::Connecting);
  EXPECT_TRUE(d->objConnecting->activeSelf());
}
