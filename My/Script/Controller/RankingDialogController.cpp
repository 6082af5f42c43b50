/*
 * Fetches one page of a leaderboard, works out each row's rank and lays the rows out in a scroll
 * list. The tab choices live in DataManager: the handlers save them there before
 * RequestGetRankList, which reads them back, clears the list and sends. The answer goes through
 * CallbackGetRankList, which fills listRankRowData, and then AllocateRankRow, which builds the
 * widgets and starts the scroll to the player's row. The hoops dialog runs the same path with its
 * own score check, wording and request.
 */
#include "My/Script/Controller/RankingDialogController.h"

#include <algorithm>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/UIParts/RankingRow.h"
#include "My/Script/UIParts/TabButton.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace {
void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}
// Hands the request to the request layer, or answers "no record" at once without one.
template <class Send>
void SendThroughWeb(std::function<void(const WebRequestData*)> callback, Send&& send) {
  AppManager* app = AppManager::Instance();
  WebRequestManager* web = app ? app->WebRequest() : nullptr;
  const DataManager* data = DataManager::Instance();
  if (!web || !data) {
    callback(nullptr);
    return;
  }
  send(*web, *data, std::move(callback));
}
}  // namespace

void RankingDialogController::DoStartDialog() {
  AllocateNoneValue();
  ShowIndicators(false, false);
}

void RankingDialogController::Draw() {
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  for (std::size_t i = 0; i < tabButtons.size(); ++i)
    if (tabButtons[i])
      tabButtons[i]->SetCallbackOnClicked(
          engine::BindToLife<int>(*this, [this](int tab) { OnTabSelected(tab); }), static_cast<int>(i));
  DrawTabs(tabButtons, data->LastSelectedRankingTabIndex);
  for (std::size_t i = 0; i < tabTop100OrMyRankButtons.size(); ++i)
    if (tabTop100OrMyRankButtons[i])
      tabTop100OrMyRankButtons[i]->SetCallbackOnClicked(
          engine::BindToLife<int>(*this, [this](int tab) { OnTop100OrMyRankSelected(tab); }),
          static_cast<int>(i));
  DrawTabs(tabTop100OrMyRankButtons, data->LastSelectedRanking100orMe);
}

void RankingDialogController::DoDialogShown() {
  isShown = true;
  RequestGetRankList();
}

void RankingDialogController::DrawTabs(const std::vector<engine::Ref<TabButton>>& tabs, int selected) {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]) tabs[i]->DrawItem(static_cast<int>(i) == selected);
}

void RankingDialogController::ShowIndicators(bool connecting, bool error) {
  if (objConnecting) objConnecting->SetActive(connecting);
  if (objError) objError->SetActive(error);
}

std::string RankingDialogController::BoardName() const {
  const DataManager* data = DataManager::Instance();
  const int tab = data ? data->LastSelectedRankingTabIndex : 0;
  const bool jp = AppManager::IsJP();
  if (tab == 0) return jp ? "総合" : "the total ranking";
  return (jp ? "コース" : "course ") + std::to_string(tab);
}

// Differs from BoardName on the total alone: nobody can play "the total ranking", so the advice
// there is to play a course.
std::string RankingDialogController::WhatToPlay() const {
  const DataManager* data = DataManager::Instance();
  const int tab = data ? data->LastSelectedRankingTabIndex : 0;
  const bool jp = AppManager::IsJP();
  if (tab == 0) return jp ? "コース" : "a course";
  return BoardName();
}

std::string RankingHoopsDialogController::BoardName() const {
  return "HOOP-9";
}

std::string RankingHoopsDialogController::WhatToPlay() const {
  return "HOOP-9";
}

void RankingDialogController::ShowEmpty(bool playerHasNoScore) {
  if (objNoEntries) objNoEntries->SetActive(true);
  if (!textNoEntries) return;
  const bool jp = AppManager::IsJP();
  const std::string board = BoardName();
  if (playerHasNoScore)
    // "You have no score on course 2 yet. Play course 2 to see the players around you."
    textNoEntries->text =
        jp ? board + "のスコアはまだありません。\n" + WhatToPlay() + "をプレイすると\nあなたの前後の順位が表示されます。"
           : "You have no score on " + board + " yet.\nPlay " + WhatToPlay() +
                 " to see the players around you here.";
  else
    // "No one has a score on course 2 yet. Play it and be the first!"
    textNoEntries->text =
        jp ? board + "にはまだスコアがありません。\n最初のプレイヤーになろう！"
           : "No one has a score on " + board + " yet.\nPlay it and be the first!";
}

void RankingDialogController::OnTabSelected(int tabIndex) {
  PlaySE(SEID::Ka);
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->SetAndSaveLastSelectedRankingTabIndex(tabIndex);
  DrawTabs(tabButtons, tabIndex);
  RequestGetRankList();
}

// No DrawTabs here: RequestGetRankList redraws this pair of buttons itself.
void RankingDialogController::OnTop100OrMyRankSelected(int tabIndex) {
  PlaySE(SEID::Ka);
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->SetAndSaveLastSelectedRanking100orMe(tabIndex != 0 ? 1 : 0);
  RequestGetRankList();
}

void RankingDialogController::OnClickClose() {
  PlaySE(SEID::ButtonBack);
  // An answer still on its way belongs to nobody now.
  ++requestSerial_;
  HideDialog();
}

// The total has no course of its own, so course 1's best score decides for tab 0. A best score of
// 0 counts as a score; a negative one means there is none.
bool RankingDialogController::PlayerHasScore() const {
  const DataManager* data = DataManager::Instance();
  if (!data) return false;
  const int tab = data->LastSelectedRankingTabIndex;
  return data->GetCourseBestScore(tab == 0 ? 1 : tab) >= 0;
}

bool RankingHoopsDialogController::PlayerHasScore() const {
  const DataManager* data = DataManager::Instance();
  if (!data) return false;
  // best starts at -1, so the answer is "no score" unless the call below fills in something else.
  int best = -1, rank = 0;
  data->GetBestHoopsScore(1, best, rank);
  return best >= 0;
}

void RankingDialogController::SendRankListRequest(bool isTop100,
                                                  std::function<void(const WebRequestData*)> callback) {
  SendThroughWeb(std::move(callback), [isTop100](WebRequestManager& web, const DataManager& data, auto done) {
    web.GetRankList(data.UserID, PageLimit, isTop100, data.LastSelectedRankingTabIndex, 0, std::move(done));
  });
}

void RankingHoopsDialogController::SendRankListRequest(bool isTop100,
                                                       std::function<void(const WebRequestData*)> callback) {
  SendThroughWeb(std::move(callback), [isTop100](WebRequestManager& web, const DataManager& data, auto done) {
    web.GetRankListHoop9(data.UserID, PageLimit, isTop100, std::move(done));
  });
}

void RankingDialogController::RequestGetRankList() {
  const DataManager* data = DataManager::Instance();
  if (!data) return;
  const bool aroundMe = data->LastSelectedRanking100orMe != 0;
  DrawTabs(tabTop100OrMyRankButtons, aroundMe ? 1 : 0);
  AllocateNoneValue();
  listRankRowData.clear();
  // Counted up before the around-me check, so that even when no request follows, an answer still
  // on its way can't fill the list over the "no score" message.
  const int serial = ++requestSerial_;
  if (aroundMe && !PlayerHasScore()) {
    // Never played: there is nothing around the player to show, and the list says so.
    state_ = ListState::Empty;
    ShowEmpty(true);
    return;
  }
  ShowIndicators(true, false);
  // Has to come before the send: with no request layer the callback answers inside the call and
  // sets Error, which Connecting would then overwrite.
  state_ = ListState::Connecting;
  SendRankListRequest(
      !aroundMe, engine::BindToLife<const WebRequestData*>(*this, [this, serial](const WebRequestData* d) {
        if (serial == requestSerial_) CallbackGetRankList(d);
      }));
}

void RankingDialogController::CallbackGetRankList(const WebRequestData* d) {
  // The three lists must be equally long, as the loop below reads them with one index. Three empty
  // lists pass and lead to the "no one has a score" message, not to an error.
  if (!d || d->errcd != 0 || d->list_userid.size() != d->list_score.size() ||
      d->list_userid.size() != d->list_username.size()) {
    ShowIndicators(false, true);
    state_ = ListState::Error;
    return;
  }
  const DataManager* data = DataManager::Instance();
  const std::string me = data ? data->UserID : std::string();
  const std::size_t n = d->list_userid.size();
  const int U = d->userrank;

  // The walk: the player's score M, and the length T of the run of rows that share it.
  int M = -1, P = -2, R = 0, T = 0;
  listRankRowData.clear();
  // Equal scores have to lie next to each other, as R counts the current run and starts again at 1
  // when the score changes. For 60, 50, 40, 40, 30 with the player on a 40, R reaches 2, and T
  // takes that 2 when the 30 arrives.
  for (std::size_t i = 0; i < n; ++i) {
    const int uid = d->list_userid[i], s = d->list_score[i];
    const std::string& name = d->list_username[i];
    // Rank 0 is a placeholder; the two passes below write the real one.
    listRankRowData.push_back(
        {0, std::to_string(uid), s, name.empty() ? DataManager::DummyUserName(uid) : name});
    if (!me.empty() && std::to_string(uid) == me) M = s;
    if (P != s && P == M) T = R;
    R = P == s ? R + 1 : 1;
    P = s;
  }
  // A run that ends with the page has no following row to close it, so it is closed here.
  if (n > 0 && d->list_score.back() == M) T = R;

  // At and below the player: the player's run takes the rank from the server, and every later
  // score skips by the size of the run before it.
  int F = -1;
  if (U > 0) {
    int K = 0, C = n > 0 ? d->list_score.back() : 0, N = R;
    // With userrank 5 in the same example, both 40s get 5 and the 30 gets 5 + 2 = 7: N holds the
    // size of the run above, and K moves on by it when a new score begins.
    for (std::size_t i = 0; i < n; ++i) {
      RankingRowData& row = listRankRowData[i];
      if (row.score == M) {
        row.rank = U;
        K = U;
        C = M;
        N = T;
        if (F < 0) F = static_cast<int>(i);
      } else if (row.score < M) {
        if (row.score == C) {
          ++N;
        } else {
          C = row.score;
          K += N;
          N = 1;
        }
        row.rank = K;
      }
    }
  }
  // Above the player (the whole page for the top 100): counted back from the player's rank,
  // one player per position above the first row of the player's score.
  int E = U - F, N = 0, C = -1;
  // In the example F is 2, so E starts at 5 - 2 = 3: the 60 gets 3 and the 50 gets 4. When
  // userrank is 0 the pass above is skipped, F stays -1 and E starts at 0 - (-1) = 1, so the whole
  // page is ranked from 1 on.
  for (RankingRowData& row : listRankRowData) {
    if (U > 0 && row.score == M) break;
    if (row.score == C) {
      ++N;
    } else {
      E += N;
      N = 1;
      C = row.score;
    }
    row.rank = E;
  }
  AllocateRankRow();
}

void RankingDialogController::AllocateNoneValue() {
  rowPlayer = nullptr;
  if (objNoEntries) objNoEntries->SetActive(false);
  if (!scrollContent) return;
  engine::Transform& content = scrollContent->transform();
  // Runs from the last child down, as SetParent(nullptr) takes the child out of content and would
  // shift the ones after it. Detaching at once also keeps rows waiting for destruction out of
  // Rows().
  for (int i = content.childCount() - 1; i >= 0; --i) {
    engine::GameObject& child = content.GetChild(i).gameObject();
    // Gone from the list at once; destroyed at the end of the frame.
    child.SetActive(false);
    child.transform().SetParent(nullptr);
    engine::Destroy(child);
  }
  scrollContent->sizeDelta.y = 0.0f;
  scrollContent->anchoredPosition.y = 0.0f;
}

void RankingDialogController::AllocateRankRow() {
  ShowIndicators(false, false);
  state_ = ListState::List;
  if (listRankRowData.empty()) ShowEmpty(false);
  if (!scrollContent || !templateRankRow) return;
  const DataManager* data = DataManager::Instance();
  const std::string me = data ? data->UserID : std::string();
  float y = 0.0f;
  for (const RankingRowData& rowData : listRankRowData) {
    engine::GameObject& object =
        engine::Instantiate(templateRankRow, "RankingRow", &scrollContent->transform());
    auto* row = object.GetComponent<RankingRow>();
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect) {
      // Rows stack downwards from 0: at a height of 80 they sit at 0, -80 and -160, and three of
      // them make the content 240 high.
      rect->anchoredPosition.y = -y;
      y += rect->sizeDelta.y;
    }
    if (!row) continue;
    const bool mine = !me.empty() && rowData.userID == me;
    row->SetMine(mine);
    row->SetValues(rowData.rank, rowData.playerName, rowData.score, mine ? colorMe : colorNormal);
    if (mine) rowPlayer = engine::Ref<RankingRow>(row);
  }
  scrollContent->sizeDelta.y = y;
  if (rowPlayer) StartCoroutine(ScrollToMyRank(rowPlayer));
}

engine::Task RankingDialogController::ScrollToMyRank(engine::Ref<RankingRow> row) {
  // Inertia is off while the position is set, so that speed left from a swipe doesn't carry the
  // list on; StopMovement clears that speed before inertia comes back.
  if (scrollRect) scrollRect->inertia = false;
  co_await engine::NextFrame{};
  if (!row || !scrollContent || !rectScrollView) co_return;
  const auto* rect = row->GetComponent<engine::RectTransform>();
  if (!rect) co_return;
  // With rows 80 high, a view of 800 and a content of 8000, the row at 3920 gives 3920 - 800 + 400
  // = 3520, which puts it 400 below the top of the view. The row at 160 gives -240, which is
  // raised to 0.
  const float Y = -rect->anchoredPosition.y;
  const float V = rectScrollView->rect().size.y;
  const float H = rect->rect().size.y;
  const float C = scrollContent->rect().size.y;
  // Five rows above the bottom of the view, within the scrollable range (0 for a short list).
  const float offset = std::max(0.0f, std::min(Y - V + 5.0f * H, C - V));
  scrollContent->anchoredPosition.y = offset;
  co_await engine::NextFrame{};
  if (isShown && scrollRect) {
    scrollRect->StopMovement();
    scrollRect->inertia = true;
  }
}

std::vector<RankingRow*> RankingDialogController::Rows() const {
  std::vector<RankingRow*> rows;
  if (!scrollContent) return rows;
  engine::Transform& content = scrollContent->transform();
  for (int i = 0; i < content.childCount(); ++i)
    if (auto* row = content.GetChild(i).gameObject().GetComponent<RankingRow>()) rows.push_back(row);
  return rows;
}
